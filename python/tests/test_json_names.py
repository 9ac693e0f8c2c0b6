"""A definition's fields by the JSON documents' names as well as by Python's: as keywords and as
attributes, never both at once, and the table of names in the docs as the package has them."""

from __future__ import annotations

import json
import pathlib
import re

import pytest

import krstv

ROOT = pathlib.Path(__file__).resolve().parents[2]
VT = krstv.ValueType

# (JSON's name in Python's spelling, Python's name, a value, a second value)
SECOND_NAMES = [
    ("mask", "format", "HH:mm", "yyyy"),
    ("update", "value_update", krstv.ValueUpdate.SYSTEM, krstv.ValueUpdate.STREAM),
    ("predefined_numbers", "predefined_doubles", [1.5, -2.0], [7.0]),
]


def snake(name: str) -> str:
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), name)


@pytest.mark.parametrize("json_name,name,value,other", SECOND_NAMES)
def test_a_keyword_by_either_name_makes_the_same_record(json_name: str, name: str, value: object,
                                                        other: object) -> None:
    by_json = krstv.Properties("v", "", 1, VT.TIME, **{json_name: value})  # type: ignore[arg-type]
    by_python = krstv.Properties("v", "", 1, VT.TIME, **{name: value})  # type: ignore[arg-type]
    assert by_json == by_python and getattr(by_json, name) == value
    assert repr(by_json) == repr(by_python)  # repr names the field by Python's name
    with pytest.raises(TypeError) as caught:
        krstv.Properties("v", **{json_name: value, name: value})  # type: ignore[arg-type]
    assert str(caught.value) == (
        f"Properties(): {name} and {json_name} are two names of one field; pass one of them")


@pytest.mark.parametrize("json_name,name,value,other", SECOND_NAMES)
def test_an_attribute_by_either_name_is_the_same_field(json_name: str, name: str, value: object,
                                                       other: object) -> None:
    p = krstv.Properties("v", "", 1, VT.TIME)
    var = krstv.UserDefinedVariable(krstv.Properties("v", "", 1, VT.TIME))
    for record in (p, var):
        setattr(record, json_name, value)
        assert getattr(record, name) == value == getattr(record, json_name)
        setattr(record, name, other)
        assert getattr(record, json_name) == other
    assert var.properties == p


def test_the_json_fields_of_a_definition_all_have_a_python_name() -> None:
    c = krstv.StorageVariableContainer()
    c.add(krstv.UserDefinedVariable(krstv.Properties("v", "", 1, VT.DOUBLE)))
    written = json.loads(krstv.dump_definitions(c))["variables"][0]
    python = {snake(k) for k in written} - {"kind"}
    names = set(krstv.Properties._fields)
    assert python - names == {"update", "predefined_numbers", "mask"}
    assert {a: krstv.Properties._json_names[a] for a in python - names} == {
        "update": "value_update", "predefined_numbers": "predefined_doubles", "mask": "format"}
    assert names - python == {"value_update", "predefined_doubles", "format"}


def test_the_table_of_names_has_every_field_as_the_package_names_it() -> None:
    text = (ROOT / "docs" / "names.md").read_text("utf-8")
    rows = re.findall(r"^\| `(m_[\w.]+)`[^|]*\| `(\w+)`[^|]*\| `(\w+)`[^|]*\| (`\w+`)? *\|$", text,
                      re.M)
    assert [python for _, _, python, _ in rows] == list(krstv.Properties._fields)
    also = {python: more.strip("`") for _, _, python, more in rows if more}
    assert also == {v: k for k, v in krstv.Properties._json_names.items()}
    for _, json_name, python, more in rows:
        assert snake(json_name) == (more.strip("`") or python)
