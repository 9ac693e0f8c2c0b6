"""File names outside every code page: validate, check, format --in-place and --module take
them as they are given (on Windows as wide text) and name them so, in UTF-8."""
import shutil

import pytest

from conftest import DIAGNOSTIC, EXAMPLE

NAMES = ["データ", "Überlauf", "ελληνικά-\u00e9\u0301", "emoji-\U0001F600"]

DEFINITIONS = ('{"format": "krstv-definitions", "version": 1, "variables": '
               '[{"kind": "user", "name": "Wärme", "scope": 1, "valueType": "int"}]}')
# DEFINITIONS as the writer writes it.
WRITTEN = """{
  "$schema": "urn:krstv:schema:definitions:1",
  "format": "krstv-definitions",
  "version": 1,
  "variables": [
    {
      "kind": "user",
      "name": "Wärme",
      "description": "",
      "scope": 1,
      "valueType": "int",
      "unit": "",
      "update": "default",
      "predefType": "none",
      "predefinedStrings": [],
      "predefinedNumbers": [],
      "range": {
        "min": 0,
        "max": 0
      },
      "otherValuesAllowed": true,
      "precision": -1,
      "scientific": false,
      "mask": "",
      "editable": true
    }
  ]
}
"""


@pytest.fixture(params=NAMES)
def named(request, tmp_path):
    """A folder and a stem with the name."""
    folder = tmp_path / request.param
    folder.mkdir()
    return folder, request.param


def stderr(done):
    return done.stderr.decode("utf-8").splitlines()


def test_validate_names_the_file_as_given(tool, named):
    folder, stem = named
    path = folder / f"{stem}.json"
    path.write_text('{"format": 1}', "utf-8")
    done = tool("validate", path)
    assert done.returncode == 1
    found = [DIAGNOSTIC.match(line) for line in stderr(done)]
    assert [(m["file"], m["line"], m["column"]) for m in found] == \
        [(str(path), "1", "1"), (str(path), "1", "1"), (str(path), "1", "12")]


def test_a_missing_file_is_named_without_a_position(tool, named):
    folder, stem = named
    path = folder / f"{stem}-missing.json"
    done = tool("validate", path)
    assert done.returncode == 2
    [line] = stderr(done)
    assert line.startswith(f"krstv: cannot open {path}: ")


def test_check_reads_definitions_and_input_by_their_names(tool, named):
    folder, stem = named
    (folder / f"{stem}.json").write_text(DEFINITIONS, "utf-8")
    (folder / f"{stem}.txt").write_text("Wärme=12\nWärme=x\n", "utf-8")
    done = tool("check", "--json", folder / f"{stem}.json", folder / f"{stem}.txt")
    assert done.returncode == 0, stderr(done)
    assert done.stdout.decode("utf-8").splitlines() == [
        '{"line": 1, "variable": "Wärme", "input": "12", "canonical": "12", '
        '"result": "accepted", "display": "12"}',
        '{"line": 2, "variable": "Wärme", "input": "x", "canonical": null, '
        '"result": "unreadable", "display": null}']


def test_format_in_place_rewrites_by_the_name(tool, named):
    folder, stem = named
    path = folder / f"{stem}.json"
    path.write_text(DEFINITIONS, "utf-8")
    done = tool("format", "--in-place", path)
    assert (done.returncode, stderr(done)) == (0, [])
    assert path.read_bytes() == WRITTEN.encode("utf-8")


def test_module_is_loaded_by_its_name(tool, named):
    folder, stem = named
    module = folder / (stem + tool.module_suffix)
    shutil.copyfile(tool.module, module)
    done = tool.run(tool.krstv, "--module", module, "validate", EXAMPLE)
    assert done.returncode == 0, stderr(done)
    missing = folder / f"{stem}-missing{tool.module_suffix}"
    done = tool.run(tool.krstv, "--module", missing, "schema")
    assert done.returncode == 2
    assert stderr(done)[0].startswith(f"krstv: cannot load module {missing}: ")


def test_the_example_program_reads_its_input_by_its_name(tool, named):
    folder, stem = named
    path = folder / f"{stem}.txt"
    path.write_text("Temperature=21.5\n", "utf-8")
    done = tool.run(tool.demo, path)
    assert (done.returncode, done.stderr) == (0, b"")
    assert "1 of 1 values accepted." in done.stdout.decode("utf-8").splitlines()
    missing = folder / f"{stem}-missing.txt"
    done = tool.run(tool.demo, missing)
    assert done.returncode == 1
    assert done.stderr.decode("utf-8").startswith(f"krstv_demo: cannot open {missing}: ")


def test_a_bare_module_name_is_a_file_in_the_working_directory(tool, tmp_path):
    shutil.copyfile(tool.module, tmp_path / f"demo{tool.module_suffix}")
    done = tool.run(tool.krstv, "--module", f"demo{tool.module_suffix}", "validate", EXAMPLE,
                    cwd=tmp_path)
    assert done.returncode == 0, stderr(done)
    # A library that the loader's search would find is not looked for there.
    system = "kernel32.dll" if tool.module_suffix == ".dll" else "libc.so.6"
    done = tool.run(tool.krstv, "--module", system, "schema", cwd=tmp_path)
    assert done.returncode == 2
    assert stderr(done)[0].startswith(f"krstv: cannot load module {system}: ")
