"""Definitions and values as JSON documents: load, dump, problems, warnings and the schemas."""

from __future__ import annotations

import json
import math
import pathlib
import warnings

import jsonschema
import pytest

import krstv

ROOT = pathlib.Path(__file__).resolve().parents[2]
STATION = 1

DEFINITION_FIELDS = (
    "name", "description", "scope", "value_type", "unit", "value_update", "predef_type",
    "predefined_strings", "predefined_doubles", "range", "other_values_allowed", "precision",
    "scientific", "format", "editable",
)


def fields(var: object) -> tuple[object, ...]:
    """A definition field by field, NaN made comparable."""
    out = []
    for name in DEFINITION_FIELDS:
        value = getattr(var, name)
        if isinstance(value, (tuple, list)):
            value = tuple("nan" if isinstance(v, float) and math.isnan(v) else v for v in value)
        out.append(value)
    return tuple(out)


def document(*variables: dict[str, object]) -> str:
    return json.dumps({"format": "krstv-definitions", "version": 1, "variables": list(variables)},
                      indent=2)


def user(**extra: object) -> dict[str, object]:
    return {"kind": "user", "name": "v", "scope": STATION, "valueType": "double", **extra}


@pytest.fixture
def road() -> krstv.StorageVariableContainer:
    """A variable of every free kind, with texts and numbers at their edges."""
    c = krstv.StorageVariableContainer()
    t = krstv.Properties("Temperature", "Water \U0001F30A temperature", STATION,
                         krstv.ValueType.DOUBLE, unit="°C", precision=1,
                         other_values_allowed=False)
    t.predef_type = krstv.PredefType.RANGE
    t.range = (-40.0, 125.0)
    c.add(krstv.create_user_defined_variable(t))
    m = krstv.Properties("Mode", "lone \ud800 surrogate", STATION, krstv.ValueType.STRING)
    m.predef_type = krstv.PredefType.LIST
    m.predefined_strings = ["Auto", "Manual", ""]
    c.add(krstv.create_user_defined_variable(m))
    c.add(krstv.create_stream_variable(1, krstv.Properties("Log", "", STATION,
                                                           krstv.ValueType.STRING_FREE)))
    c.add(krstv.create_phys_stream_variable("pressure", "bar", krstv.Properties(
        "Pressure", "", STATION, krstv.ValueType.STRING_FREE)))
    return c


def test_definitions_round_trip(road: krstv.StorageVariableContainer) -> None:
    text = krstv.dump_definitions(road)
    again = krstv.load_definitions(text)
    assert [fields(v) for v in [v for _, v in again.items()]] == [fields(v) for v in [v for _, v in road.items()]]
    assert [type(v) for v in [v for _, v in again.items()]] == [type(v) for v in [v for _, v in road.items()]]
    assert krstv.dump_definitions(again) == text


def test_sources_text_bytes_and_paths(road: krstv.StorageVariableContainer,
                                      tmp_path: pathlib.Path) -> None:
    text = krstv.dump_definitions(road)
    path = tmp_path / "defs.json"
    path.write_text(text, encoding="utf-8")
    for source in (text, "\n  " + text, text.encode("utf-8"), path, str(path)):
        assert krstv.dump_definitions(krstv.load_definitions(source)) == text
    with pytest.raises(FileNotFoundError):
        krstv.load_definitions(str(tmp_path / "absent.json"))
    with pytest.raises(TypeError, match="source"):
        krstv.load_definitions(42)  # type: ignore[arg-type]


def test_error_lists_every_problem_and_creates_nothing() -> None:
    text = document(user(range={"min": 125, "max": -40}), user(name="v", precision=2**40),
                    user(name="w", precision=1.5))
    with pytest.raises(krstv.DefinitionError) as caught:
        krstv.load_definitions(text)
    error = caught.value
    assert isinstance(error, ValueError)
    errors = [p for p in error.problems if p.severity == "error"]
    assert len(errors) >= 2
    first = errors[0]
    assert (first.line, first.pointer) == (
        text.splitlines().index('      "precision": 1099511627776') + 1, "/variables/1/precision")
    assert "1099511627776" in first.message
    # An inverted range is a warning: the library holds it.
    [inverted] = [p for p in error.problems if "125" in p.message and "-40" in p.message]
    assert (inverted.severity, inverted.pointer) == ("warning", "/variables/0/range")
    assert str(error).startswith(str(first))
    assert krstv.check_definitions(text) == error.problems


def test_warnings_are_issued_and_the_container_made() -> None:
    text = document(user(valueType="int", predefType="list", predefinedNumbers=[1, 2]))
    with pytest.warns(krstv.DefinitionWarning):
        c = krstv.load_definitions(text)
    assert len(c) == 1
    problems = krstv.check_definitions(text)
    assert problems and all(p.severity == "warning" for p in problems)


def test_check_properties_names_what_a_checker_ignores() -> None:
    p = krstv.Properties("n", "", STATION, krstv.ValueType.INT)
    p.predef_type = krstv.PredefType.LIST
    p.predefined_doubles = [1.0, 2.0]
    problems = krstv.check_properties(p)
    assert problems and problems[0].severity == "warning"
    assert (problems[0].line, problems[0].column) == (0, 0)
    assert str(problems[0]) == f"{problems[0].pointer}: warning: {problems[0].message}"
    ok = krstv.Properties("n", "", STATION, krstv.ValueType.DOUBLE)
    assert krstv.check_properties(ok) == []


def test_values_round_trip_by_key(road: krstv.StorageVariableContainer) -> None:
    values = krstv.ValueContainer()
    mapping = krstv.KeyMapping()
    for line, (h, text) in enumerate([(0, "21.5"), (1, "Manual"), (0, "-40"), (2, "x\ud800")]):
        result, value = krstv.check_text(road[h], text)
        assert result == krstv.CheckResult.ACCEPTED
        assert value is not None
        mapping.add(h, line, values.add(value.text))
    text = krstv.dump_values(road, values, mapping)
    values2, mapping2 = krstv.load_values(text, road)
    assert krstv.dump_values(road, values2, mapping2) == text
    assert len(values2) == len(values)


def test_values_refused_whole(road: krstv.StorageVariableContainer) -> None:
    text = json.dumps({"format": "krstv-values", "version": 1, "values": [
        {"variable": "Temperature", "value": "21.5", "key": 1},
        {"variable": "Temperature", "value": "hot", "key": 2},
        {"variable": "Nobody", "value": "1"},
    ]})
    with pytest.raises(krstv.DefinitionError) as caught:
        krstv.load_values(text, road)
    pointers = [p.pointer for p in caught.value.problems if p.severity == "error"]
    assert pointers[:2] == ["/values/1/value", "/values/2/variable"]


def test_schemas_are_the_shipped_files() -> None:
    for get, name in ((krstv.definitions_schema, "definitions"), (krstv.values_schema, "values")):
        schema = get()
        assert schema["$id"] == f"urn:krstv:schema:{name}:1"
        jsonschema.Draft202012Validator.check_schema(schema)
        shipped = json.loads((ROOT / "json" / "schema" / f"{name}.schema.json").read_text())
        assert schema == shipped
        get()["$id"] = "changed"  # a new dict every time
        assert get()["$id"] == schema["$id"]


def test_written_documents_validate(road: krstv.StorageVariableContainer) -> None:
    jsonschema.validate(json.loads(krstv.dump_definitions(road)), krstv.definitions_schema())
    values = krstv.ValueContainer()
    mapping = krstv.KeyMapping()
    mapping.add(0, 7, values.add("21.5"))
    jsonschema.validate(json.loads(krstv.dump_values(road, values, mapping)),
                        krstv.values_schema())


def test_no_warning_for_a_clean_document(road: krstv.StorageVariableContainer) -> None:
    text = krstv.dump_definitions(road)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        krstv.load_definitions(text)


# The example's definitions and the table of documents that break one structural rule each,
# shared with the command-line tool's tests.
EXAMPLE = ROOT / "examples" / "definitions.json"
INVALID = json.loads((ROOT / "tests" / "json" / "invalid-documents.json").read_text("utf-8"))
SCHEMAS = {"definitions": krstv.definitions_schema(), "values": krstv.values_schema()}


def test_the_example_document_reads_and_validates(
        example: krstv.StorageVariableContainer) -> None:
    jsonschema.validate(json.loads(EXAMPLE.read_text("utf-8")), SCHEMAS["definitions"])
    names = [v.name for _, v in example.items()]
    assert names[:4] == ["Station name", "Sample interval", "Last service", "Temperature"]
    jsonschema.validate(json.loads(krstv.dump_definitions(example)), SCHEMAS["definitions"])


@pytest.mark.parametrize("case", INVALID["cases"], ids=[c["rule"] for c in INVALID["cases"]])
def test_invalid_documents_refused_by_reader_and_schema(
        case: dict[str, object], example: krstv.StorageVariableContainer) -> None:
    text = json.dumps(case["document"])
    if case["schema"] == "definitions":
        problems = krstv.check_definitions(text.encode())  # bytes: always the document itself
    else:
        with pytest.raises(krstv.DefinitionError) as caught:
            krstv.load_values(text.encode(), example)
        problems = caught.value.problems
    errors = [p for p in problems if p.severity == "error"]
    assert errors, case["rule"]
    assert case["pointer"] in [p.pointer for p in errors], (case["rule"], errors)
    assert not jsonschema.Draft202012Validator(SCHEMAS[str(case["schema"])]).is_valid(
        case["document"]), case["rule"]
