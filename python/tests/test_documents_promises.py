"""What the documents functions promise, each written out: the problems as the tool reports them,
their texts and positions, where a warning points, which variable a value names, and the
exception each failure raises."""

from __future__ import annotations

import json
import os
import pathlib
import re
import subprocess
import warnings
from typing import Any

import pytest

import krstv

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "definitions.json"
INVALID = json.loads((ROOT / "tests" / "json" / "invalid-documents.json").read_text("utf-8"))
HEAD = '{"format": "krstv-definitions", "version": 1, "variables": ['


def definitions(*variables: str) -> str:
    return HEAD + ", ".join(variables) + "]}"


def user(name: str = "T", scope: int = 1, value_type: str = "double", extra: str = "") -> str:
    return (f'{{"kind": "user", "name": "{name}", "scope": {scope}, '
            f'"valueType": "{value_type}"{extra}}}')


# --- The same problems as the tool -----------------------------------------------------------

# The tool's diagnostic: FILE[:LINE:COLUMN]: SEVERITY: [POINTER: ]MESSAGE.
DIAGNOSTIC = re.compile(r"^(?P<file>.+?)(?::(?P<line>\d+):(?P<column>\d+))?: "
                        r"(?P<severity>error|warning): (?:(?P<pointer>/[^:]*): )?(?P<message>.+)$")
TOOL = pytest.mark.skipif("KRSTV_TOOL" not in os.environ, reason="the tool is not given")


def tool_problems(tmp_path: pathlib.Path, schema: str) -> list[list[tuple[Any, ...]]]:
    """The problems the tool reports for each document of the table of `schema`, one run for
    all, as (line, column, pointer, severity, message)."""
    cases = [c for c in INVALID["cases"] if c["schema"] == schema]
    paths = []
    for i, case in enumerate(cases):
        paths.append(tmp_path / f"{schema}-{i}.json")
        paths[-1].write_bytes(document_of(case))
    extra = ["--definitions", str(EXAMPLE)] if schema == "values" else []
    done = subprocess.run(
        [os.environ["KRSTV_TOOL"], "--module", os.environ["KRSTV_MODULE"], "validate", *extra,
         *map(str, paths)], capture_output=True, env=dict(os.environ, TZ="UTC"), timeout=120)
    assert done.returncode == 1, done.stderr
    found: dict[str, list[tuple[Any, ...]]] = {}
    for line in done.stderr.decode("utf-8").splitlines():
        m = DIAGNOSTIC.match(line)
        assert m, line
        found.setdefault(m["file"], []).append(
            (int(m["line"] or 0), int(m["column"] or 0), m["pointer"] or "", m["severity"],
             m["message"]))
    return [found.get(str(p), []) for p in paths]


def document_of(case: dict[str, Any]) -> bytes:
    return json.dumps(case["document"], ensure_ascii=False).encode("utf-8")


def python_problems(case: dict[str, Any], example: krstv.StorageVariableContainer) -> list[
        tuple[Any, ...]]:
    if case["schema"] == "definitions":
        return [tuple(p) for p in krstv.check_definitions(document_of(case))]
    with pytest.raises(krstv.DefinitionError) as caught:
        krstv.load_values(document_of(case), example)
    return [tuple(p) for p in caught.value.problems]


@TOOL
@pytest.mark.parametrize("schema", ["definitions", "values"])
def test_every_invalid_document_has_the_tools_problems(
        schema: str, tmp_path: pathlib.Path, example: krstv.StorageVariableContainer) -> None:
    cases = [c for c in INVALID["cases"] if c["schema"] == schema]
    assert cases
    tool = tool_problems(tmp_path, schema)
    for case, expected in zip(cases, tool):
        assert expected, case["rule"]
        assert python_problems(case, example) == expected, case["rule"]


# --- Problems: their fields and texts, written out -------------------------------------------

SCOPE_0 = definitions(user(name="é€😀", scope=0))
UNKNOWN = user(extra=', "colour": 1')
KNOWN = ('the value type "float" is not known; known are "invalid", "bool", "int", "double", '
         '"string", "time", "duration", "string-free", "int-or-none"')


@pytest.mark.parametrize("source,problems,shown", [
    ("", [(1, 1, "", "error", "the document is empty")], ["line 1, column 1: the document is empty"]),
    ("{", [(1, 2, "", "error", "the document ends before its object is complete")],
     ["line 1, column 2: the document ends before its object is complete"]),
    # The column counts characters: the name before it is 4 characters, 9 bytes in UTF-8.
    (SCOPE_0, [(1, 102, "/variables/0/scope", "warning", "scope 0 makes the definition invalid")],
     ["line 1, column 102, /variables/0/scope: warning: scope 0 makes the definition invalid"]),
    # A lone surrogate of a str is refused at its own character.
    (definitions(user(name="\ud800")), [(1, 87, "", "error", "invalid UTF-8")],
     ["line 1, column 87: invalid UTF-8"]),
    (definitions(UNKNOWN, user(value_type="float"), user(name="U", scope=0)),
     [(1, 126, "/variables/0/colour", "error", 'unknown field "colour"'),
      (1, 195, "/variables/1/valueType", "error", KNOWN),
      (1, 244, "/variables/2/scope", "warning", "scope 0 makes the definition invalid")],
     ['line 1, column 126, /variables/0/colour: unknown field "colour"',
      "line 1, column 195, /variables/1/valueType: " + KNOWN,
      "line 1, column 244, /variables/2/scope: warning: scope 0 makes the definition invalid"]),
    # A shared name is a warning: values tell the variables apart by "nameIndex".
    (definitions(user(), user(value_type="int")),
     [(1, 152, "/variables/1/name", "warning",
       'the name "T" is also the name of /variables/0; a value names this variable with '
       '"nameIndex": 1')],
     ['line 1, column 152, /variables/1/name: warning: the name "T" is also the name of '
      '/variables/0; a value names this variable with "nameIndex": 1']),
])
def test_problems_and_their_texts(source: str, problems: list[tuple[Any, ...]],
                                  shown: list[str]) -> None:
    got = krstv.check_definitions(source)
    assert [tuple(p) for p in got] == problems
    assert [str(p) for p in got] == shown
    assert all(type(p) is krstv.Problem for p in got)
    assert [(p.line, p.column, p.pointer, p.severity, p.message) for p in got] == problems


@pytest.mark.parametrize("source,message", [
    ("", "line 1, column 1: the document is empty"),
    (definitions(UNKNOWN, user(value_type="float"), user(name="U", scope=0)),
     'line 1, column 126, /variables/0/colour: unknown field "colour" (and 1 more errors)'),
    (definitions(UNKNOWN, user(name="U", value_type="float"), user(name="V", value_type="float")),
     'line 1, column 126, /variables/0/colour: unknown field "colour" (and 2 more errors)'),
])
def test_the_error_says_its_first_error_and_counts_the_rest(source: str, message: str) -> None:
    with pytest.raises(krstv.DefinitionError) as caught:
        krstv.load_definitions(source)
    assert str(caught.value) == message
    assert caught.value.problems == krstv.check_definitions(source)


def test_problems_without_a_position_from_check_properties() -> None:
    p = krstv.Properties("n", "", 0, krstv.ValueType.INT)
    assert [tuple(x) for x in krstv.check_properties(p)] == [
        (0, 0, "/scope", "warning", "scope 0 makes the definition invalid")]
    assert str(krstv.check_properties(p)[0]) == (
        "/scope: warning: scope 0 makes the definition invalid")


# --- Warnings point at the caller's line -----------------------------------------------------

def test_a_warning_points_at_the_line_that_loads_the_document() -> None:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        line = test_a_warning_points_at_the_line_that_loads_the_document.__code__.co_firstlineno
        krstv.load_definitions(SCOPE_0)  # this line: 4 below the def
    assert [(w.category, w.filename, w.lineno) for w in caught] == [
        (krstv.DefinitionWarning, __file__, line + 4)]
    assert str(caught[0].message) == (
        "line 1, column 102, /variables/0/scope: warning: scope 0 makes the definition invalid")


def test_a_refused_document_warns_of_nothing() -> None:
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(krstv.DefinitionError):
            krstv.load_definitions(definitions(user(scope=0), UNKNOWN))


# --- Which variable a value names, and what the loaded container holds ----------------------

def values(*entries: str) -> str:
    return '{"format": "krstv-values", "version": 1, "values": [' + ", ".join(entries) + "]}"


def shared() -> krstv.StorageVariableContainer:
    c = krstv.StorageVariableContainer()
    p = krstv.Properties("T", "", 1, krstv.ValueType.INT)
    c[7] = krstv.UserDefinedVariable(p)  # the first added, but not the lowest
    c[3] = krstv.UserDefinedVariable(p)
    c[5] = krstv.UserDefinedVariable(p)
    assert c.find("T") == [3, 5, 7]
    return c


def test_a_value_names_the_lowest_handle_of_a_shared_name() -> None:
    c = shared()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        got, mapping = krstv.load_values(values(
            '{"variable": "T", "value": "1", "key": 9}',
            '{"variable": "T", "nameIndex": 0, "value": "2"}',
            '{"variable": "T", "nameIndex": 2, "value": "3", "key": 9}'), c)
    assert list(mapping) == [(3, 9, 0), (3, -1, 1), (7, 9, 2)]
    assert [got[h] for h in got] == ["1", "2", "3"]
    # Only the value without nameIndex is warned of: it may have meant another.
    assert [str(w.message) for w in caught] == [
        'line 1, column 66, /values/0/variable: warning: 3 variables are named "T": the value '
        'goes to the first; "nameIndex" names another']
    dumped = json.loads(krstv.dump_values(c, got, mapping))["values"]
    assert [(v.get("nameIndex"), v["value"]) for v in dumped] == [(0, "1"), (0, "2"), (2, "3")]


def test_a_name_index_beyond_the_shared_name_is_an_error() -> None:
    with pytest.raises(krstv.DefinitionError) as caught:
        krstv.load_values(values('{"variable": "T", "nameIndex": 3, "value": "2"}'), shared())
    assert caught.value.problems == [krstv.Problem(
        1, 84, "/values/0/nameIndex", "error", '3 variables are named "T": "nameIndex" is 0 to 2')]


def test_values_take_handles_in_document_order_and_dump_in_that_order(
        example: krstv.StorageVariableContainer) -> None:
    text = values('{"variable": "Temperature", "value": "21.50", "key": 4}',
                  '{"variable": "Mode", "value": "Auto"}',
                  '{"variable": "Temperature", "value": "-40", "key": 1}')
    got, mapping = krstv.load_values(text, example)
    t, m = example.find("Temperature")[0], example.find("Mode")[0]
    assert [(h, got[h]) for h in got] == [(0, "21.5"), (1, "Auto"), (2, "-40")]
    assert list(mapping) == [(t, 4, 0), (m, -1, 1), (t, 1, 2)]
    assert json.loads(krstv.dump_values(example, got, mapping))["values"] == [
        {"variable": "Temperature", "value": "21.5", "key": 4},
        {"variable": "Mode", "value": "Auto"},
        {"variable": "Temperature", "value": "-40", "key": 1},
    ]


def test_loaded_variables_keep_their_identity_and_class() -> None:
    c = krstv.load_definitions(definitions(
        user(), '{"kind": "stream", "streamType": 1, "name": "L", "scope": 1, '
        '"valueType": "string-free"}', '{"kind": "physStream", "physType": "p", "physUnit": "bar",'
        ' "name": "P", "scope": 1, "valueType": "string-free"}'))
    first = c[0]
    assert c[0] is first and next(iter(c.values())) is first and c.get(0) is first
    assert [type(v) for v in c.values()] == [
        krstv.UserDefinedVariable, krstv.StreamVariable, krstv.PhysStreamVariable]
    assert [v.stv_kind for v in c.values()] == [
        krstv.StvKind.USER, krstv.StvKind.STREAM, krstv.StvKind.PHYS_STREAM]
    assert (c[1].stream_type, c[2].phys_type, c[2].phys_unit) == (1, "p", "bar")
    assert c.find("P") == [2] and c.find("nobody") == []


def test_a_refused_document_leaves_nothing_made() -> None:
    c = krstv.StorageVariableContainer()
    values_before = krstv.ValueContainer()
    with pytest.raises(krstv.DefinitionError):
        krstv.load_values(values('{"variable": "nobody", "value": "1"}'), c)
    assert len(c) == 0 and len(values_before) == 0


# --- Every failure as the exception the documentation names ---------------------------------

@pytest.mark.parametrize("call,error", [
    (lambda d: krstv.load_definitions("{"), krstv.DefinitionError),
    (lambda d: krstv.load_definitions(""), krstv.DefinitionError),
    (lambda d: krstv.load_definitions(b"\xff"), krstv.DefinitionError),
    (lambda d: krstv.load_definitions(definitions(user(name="\udfff"))), krstv.DefinitionError),
    (lambda d: krstv.load_definitions(str(d / "absent.json")), FileNotFoundError),
    (lambda d: krstv.load_definitions(d / "absent.json"), FileNotFoundError),
    (lambda d: krstv.load_definitions(d), IsADirectoryError),
    (lambda d: krstv.load_definitions(42), TypeError),
    (lambda d: krstv.load_definitions(None), TypeError),
    (lambda d: krstv.check_definitions(3.5), TypeError),
    (lambda d: krstv.load_values("{", krstv.StorageVariableContainer()), krstv.DefinitionError),
    (lambda d: krstv.load_values(values(), None), TypeError),
    (lambda d: krstv.load_values(values(), {}), TypeError),
    (lambda d: krstv.load_values(42, krstv.StorageVariableContainer()), TypeError),
    (lambda d: krstv.dump_definitions(None), TypeError),
    (lambda d: krstv.dump_definitions({}), TypeError),
    (lambda d: krstv.dump_values({}, krstv.ValueContainer(), krstv.KeyMapping()), TypeError),
    (lambda d: krstv.dump_values(krstv.StorageVariableContainer(), None, krstv.KeyMapping()),
     TypeError),
    (lambda d: krstv.dump_values(krstv.StorageVariableContainer(), krstv.ValueContainer(), {}),
     TypeError),
    (lambda d: krstv.check_properties("T"), TypeError),
])
def test_each_failure_raises_what_the_documentation_says(call: Any, error: type,
                                                         tmp_path: pathlib.Path) -> None:
    with pytest.raises(error) as caught:
        call(tmp_path)
    assert type(caught.value) is error


def test_a_definition_error_is_a_value_error_with_its_problems() -> None:
    assert issubclass(krstv.DefinitionError, ValueError)
    assert issubclass(krstv.DefinitionWarning, UserWarning)
    with pytest.raises(ValueError) as caught:
        krstv.load_definitions("{")
    assert isinstance(caught.value, krstv.DefinitionError)
    assert caught.value.problems == [
        krstv.Problem(1, 2, "", "error", "the document ends before its object is complete")]


def test_a_value_its_variable_would_refuse_is_kept_with_a_warning() -> None:
    p = krstv.Properties("T", "", 1, krstv.ValueType.DOUBLE, other_values_allowed=False)
    p.predef_type = krstv.PredefType.RANGE
    p.range = (0.0, 10.0)
    c = krstv.StorageVariableContainer()
    c.add(krstv.UserDefinedVariable(p))
    with pytest.warns(krstv.DefinitionWarning) as caught:
        got, mapping = krstv.load_values(values('{"variable": "T", "value": "20.0"}'), c)
    assert [got[h] for h in got] == ["20"] and list(mapping) == [(0, -1, 0)]
    assert [str(w.message) for w in caught] == [
        'line 1, column 80, /values/0/value: warning: "20.0" is not allowed for the variable '
        '"T"; it is read as it stands']
    with pytest.raises(krstv.DefinitionError) as refused:
        krstv.load_values(values('{"variable": "T", "value": "x"}'), c)
    assert [tuple(x) for x in refused.value.problems] == [
        (1, 80, "/values/0/value", "error", '"x" does not read as "double"')]
