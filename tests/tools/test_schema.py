"""The JSON Schemas: valid draft 2020-12 schemas; every example document and every document
the tool writes is valid; every case of the table of structurally invalid documents is not."""
import json

import jsonschema
import pytest

from conftest import DOC_BLOCKS, EXAMPLE, INVALID, SCHEMAS

VALIDATORS = {}


def validator(kind):
    if kind not in VALIDATORS:
        schema = json.loads(SCHEMAS[kind].read_text("utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        VALIDATORS[kind] = jsonschema.Draft202012Validator(schema)
    return VALIDATORS[kind]


@pytest.mark.parametrize("kind", sorted(SCHEMAS))
def test_schema_is_valid_and_has_its_id(kind):
    assert validator(kind).schema["$id"] == f"urn:krstv:schema:{kind}:1"


def test_example_is_valid():
    validator("definitions").validate(json.loads(EXAMPLE.read_text("utf-8")))


@pytest.mark.parametrize("document", DOC_BLOCKS, ids=lambda d: d["format"])
def test_documented_example_is_valid(document):
    validator(document["format"].removeprefix("krstv-")).validate(document)


def test_written_definitions_are_valid_and_the_example_is_in_the_writers_form(tool, example):
    done = tool("format", example)
    assert done.returncode == 0, done.stderr.decode()
    validator("definitions").validate(json.loads(done.stdout))
    assert done.stdout == EXAMPLE.read_bytes()


@pytest.mark.parametrize("case", INVALID["cases"], ids=lambda c: f'{c["schema"]}: {c["rule"]}')
def test_invalid_document_is_refused(case):
    assert not validator(case["schema"]).is_valid(case["document"])

