"""What the docstrings and stubs tell a Python user that the API cannot show: what the checkers
enforce per type, the empty text, the labels of a boolean and the fixed default mask."""

from typing import Any

import pytest

import krstv
from krstv import CheckResult as R, PredefType as PT, ValueType as VT


def variable(vt: VT, **fields: Any) -> krstv.StorageVariable:
    p = krstv.Properties("v", "", 1, vt, other_values_allowed=False)
    for name, value in fields.items():
        setattr(p, name, value)
    return krstv.create_user_defined_variable(p)


NAN = float("nan")


@pytest.mark.parametrize("vt,fields,text,result", [
    # an int's list and range are not enforced
    (VT.INT, {"predef_type": PT.LIST, "predefined_doubles": [1.0], "predefined_strings": ["a"]},
     "5", R.ACCEPTED),
    (VT.INT, {"predef_type": PT.RANGE, "range": (1.0, 2.0)}, "5", R.ACCEPTED),
    (VT.INT_OR_NONE, {"predef_type": PT.RANGE, "range": (1.0, 2.0)}, "5", R.ACCEPTED),
    # a double's list only with labels
    (VT.DOUBLE, {"predef_type": PT.LIST, "predefined_doubles": [1.0]}, "5", R.ACCEPTED),
    (VT.DOUBLE, {"predef_type": PT.LIST, "predefined_doubles": [1.0],
                 "predefined_strings": ["one"]}, "5", R.NOT_ALLOWED),
    (VT.DOUBLE, {"predef_type": PT.LIST, "predefined_doubles": [1.0],
                 "predefined_strings": ["one"]}, "1", R.ACCEPTED),
    (VT.DOUBLE, {"predef_type": PT.LIST, "predefined_doubles": [1.0],
                 "predefined_strings": ["one"], "other_values_allowed": True}, "5", R.ACCEPTED),
    # a double's range, inclusive, unless unset, inverted or with a NaN bound
    (VT.DOUBLE, {"predef_type": PT.RANGE, "range": (1.0, 2.0)}, "2", R.ACCEPTED),
    (VT.DOUBLE, {"predef_type": PT.RANGE, "range": (1.0, 2.0)}, "2.0001", R.NOT_ALLOWED),
    (VT.DOUBLE, {"predef_type": PT.RANGE, "range": (0.0, 0.0)}, "5", R.ACCEPTED),
    (VT.DOUBLE, {"predef_type": PT.RANGE, "range": (2.0, 1.0)}, "5", R.ACCEPTED),
    (VT.DOUBLE, {"predef_type": PT.RANGE, "range": (NAN, 1.0)}, "5", R.ACCEPTED),
    (VT.DOUBLE, {}, "", R.NOT_ALLOWED),  # the empty text: no number
    # a text's list whatever predef_type says
    (VT.STRING, {"predef_type": PT.NONE, "predefined_strings": ["a"]}, "b", R.NOT_ALLOWED),
    (VT.STRING, {"predef_type": PT.NONE, "predefined_strings": ["a"]}, "", R.NOT_ALLOWED),
    (VT.STRING, {"predef_type": PT.NONE, "predefined_strings": ["a", ""]}, "", R.ACCEPTED),
    (VT.STRING_FREE, {"predefined_strings": ["a"]}, "b", R.ACCEPTED),
    # the empty text of the other types
    (VT.BOOL, {}, "", R.ACCEPTED),
    (VT.TIME, {}, "", R.ACCEPTED),
    (VT.INT, {}, "", R.ACCEPTED),
])
def test_what_the_checkers_enforce(vt: VT, fields: dict[str, Any], text: str,
                                   result: R) -> None:
    got, value = krstv.check_text(variable(vt, **fields), text)
    assert got is result
    if text == "":
        assert value is not None and value.is_empty() and not value


@pytest.mark.parametrize("labels,shown", [([], ""), (["off"], ""), (["off", "on"], "on")])
def test_a_boolean_needs_two_labels_to_be_shown(labels: list[str], shown: str) -> None:
    var = variable(VT.BOOL, predefined_strings=labels)
    assert krstv.format(var, krstv.Value(VT.BOOL, "true")) == shown


def test_the_default_mask_is_fixed_when_the_definition_is_made() -> None:
    before = krstv.get_default_locale()
    try:
        krstv.set_default_locale(0x0409)
        us = krstv.Properties("t", "", 1, VT.TIME)
        krstv.set_default_locale(0x0407)
        assert krstv.Properties("t", "", 1, VT.TIME).format != us.format
        var = krstv.create_user_defined_variable(us)
        assert var.format == us.format  # the variable keeps it too
    finally:
        krstv.set_default_locale(before)
