"""The tool krstv: the exit status of every command, the shape of its diagnostics, --strict,
--json, the schemas it prints, and check against the example program on the same input."""
import json
import os
import re
import resource
import signal
import subprocess

import pytest

from conftest import DIAGNOSTIC, DOC_BLOCKS, INVALID, SAMPLE, SCHEMAS

USER = '{"kind": "user", "name": "T", "scope": %s, "valueType": "double"}'


# definitions(USER % 1) as the writer writes it.
WRITTEN = """{
  "$schema": "urn:krstv:schema:definitions:1",
  "format": "krstv-definitions",
  "version": 1,
  "variables": [
    {
      "kind": "user",
      "name": "T",
      "description": "",
      "scope": 1,
      "valueType": "double",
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


def definitions(*variables):
    return ('{\n  "format": "krstv-definitions",\n  "version": 1,\n  "variables": [\n    '
            + ",\n    ".join(variables) + "\n  ]\n}\n")


def diagnostics(done):
    lines = done.stderr.decode("utf-8").splitlines()
    found = [DIAGNOSTIC.match(line) for line in lines]
    assert all(found), lines
    return found


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    """Documents and inputs the exit statuses are made with."""
    d = tmp_path_factory.mktemp("krstv")
    texts = {
        "clean.json": definitions(USER % 1),
        "warning.json": definitions(USER % 0),
        "error.json": definitions(USER % '"1"'),
        "values.json": '{"format": "krstv-values", "version": 1, "values": '
                       '[{"variable": "Temperature", "value": "21.5", "key": 1}]}\n',
        "bad-values.json": '{"format": "krstv-values", "version": 1, "values": '
                           '[{"variable": "Temperature", "value": "warm"}]}\n',
        "t-values.json": '{"format": "krstv-values", "version": 1, "values": '
                         '[{"variable": "T", "value": "1"}]}\n',
        "key-twice.json": '{"format": "krstv-values", "version": 1, "values": ['
                          '{"variable": "Temperature", "value": "21.5", "key": 7}, '
                          '{"variable": "Temperature", "value": "22", "key": 7}]}\n',
        "good.txt": "Temperature=21.5\n",
        "unread.txt": "Temperature=21.5\nNote=\xff\n",
    }
    for name, text in texts.items():
        (d / name).write_bytes(text.encode("latin-1") if name == "unread.txt"
                               else text.encode("utf-8"))
    (d / "dir").mkdir()
    (d / "written.json").write_text(WRITTEN, "utf-8")
    return d


# (name, arguments with {d} for the files' directory, {example} and {module}, exit status)
STATUSES = [
    ("validate clean", ["validate", "{example}", "{d}/clean.json"], 0),
    ("validate with a warning", ["validate", "{d}/warning.json"], 0),
    ("validate --strict with a warning", ["validate", "--strict", "{d}/warning.json"], 1),
    ("validate --strict clean", ["validate", "--strict", "{d}/clean.json"], 0),
    ("validate an error", ["validate", "{d}/clean.json", "{d}/error.json"], 1),
    ("validate a missing file", ["validate", "{d}/missing.json"], 2),
    ("validate a directory", ["validate", "{d}/dir"], 2),
    ("validate: a file that cannot be read outweighs errors",
     ["validate", "{d}/error.json", "{d}/missing.json"], 2),
    ("validate values", ["validate", "--definitions", "{example}", "{d}/values.json"], 0),
    ("validate values with an error",
     ["validate", "--definitions", "{example}", "{d}/bad-values.json"], 1),
    ("validate values against definitions with an error",
     ["validate", "--definitions", "{d}/error.json", "{d}/values.json"], 1),
    ("validate --strict values against definitions with a warning",
     ["validate", "--strict", "--definitions", "{d}/warning.json", "{d}/t-values.json"], 1),
    ("validate values against definitions with a warning",
     ["validate", "--definitions", "{d}/warning.json", "{d}/t-values.json"], 0),
    ("validate values against missing definitions",
     ["validate", "--definitions", "{d}/missing.json", "{d}/values.json"], 2),
    ("validate without a file", ["validate"], 2),
    ("validate values with a key twice",
     ["validate", "--definitions", "{example}", "{d}/key-twice.json"], 1),
    ("validate values, --definitions=DEFS",
     ["validate", "--definitions={example}", "{d}/values.json"], 0),
    ("validate values, --strict after the documents",
     ["validate", "--definitions", "{d}/warning.json", "{d}/t-values.json", "--strict"], 1),
    ("validate values: one document with an error of two",
     ["validate", "--definitions", "{example}", "{d}/values.json", "{d}/bad-values.json"], 1),
    ("validate values: a missing document outweighs errors",
     ["validate", "--definitions", "{example}", "{d}/bad-values.json", "{d}/missing.json"], 2),
    ("validate a values document as definitions", ["validate", "{d}/values.json"], 1),
    ("check", ["check", "{example}", "{d}/good.txt"], 0),
    ("check --json", ["check", "--json", "{example}", "{d}/good.txt"], 0),
    ("check lines that cannot be read", ["check", "{example}", "{d}/unread.txt"], 2),
    ("check a missing input", ["check", "{example}", "{d}/missing.txt"], 1),
    ("check against definitions with an error", ["check", "{d}/error.json", "{d}/good.txt"], 1),
    ("check against missing definitions", ["check", "{d}/missing.json", "{d}/good.txt"], 1),
    ("check without definitions", ["check"], 2),
    ("check standard input named '-'", ["check", "{example}", "-"], 0),
    ("check a directory as input", ["check", "{example}", "{d}"], 1),
    ("check with --json after the files", ["check", "{example}", "{d}/good.txt", "--json"], 0),
    ("format", ["format", "{example}"], 0),
    ("format an error", ["format", "{d}/error.json"], 1),
    ("format a missing file", ["format", "{d}/missing.json"], 2),
    ("format of two documents without --in-place", ["format", "{d}/clean.json", "{d}/clean.json"],
     2),
    ("format --in-place in the writer's form", ["format", "--in-place", "{d}/written.json"], 0),
    ("format -i in the writer's form", ["format", "-i", "{d}/written.json"], 0),
    ("format --in-place an error", ["format", "--in-place", "{d}/error.json"], 1),
    ("format --in-place a missing file", ["format", "--in-place", "{d}/missing.json"], 2),
    ("format --in-place: a missing file outweighs errors",
     ["format", "--in-place", "{d}/missing.json", "{d}/error.json"], 2),
    ("format --in-place: an error after a missing file",
     ["format", "--in-place", "{d}/error.json", "{d}/missing.json", "{d}/written.json"], 2),
    ("format --in-place of standard input", ["format", "--in-place", "-"], 2),
    ("format --in-place without a file", ["format", "--in-place"], 2),
    ("schema", ["schema"], 0),
    ("schema values", ["schema", "values"], 0),
    ("schema of no kind", ["schema", "value"], 2),
    ("no command", [], 2),
    ("an unknown command", ["convert", "{example}"], 2),
    ("an unknown option", ["validate", "--fast", "{example}"], 2),
    ("--help", ["--help"], 0),
    ("--help of a command", ["check", "--help"], 0),
    ("--version", ["--version"], 0),
    ("--locale decimal", ["--locale", "1031", "schema"], 0),
    ("--locale not a number", ["--locale", "de-DE", "schema"], 2),
    ("--locale empty", ["--locale", "", "schema"], 2),
    ("--locale hexadecimal without digits", ["--locale", "0x", "schema"], 2),
    ("--locale at 32 bits", ["--locale", "0xFFFFFFFF", "schema"], 0),
    ("--locale beyond 32 bits", ["--locale", "0x100000000", "schema"], 2),
    ("--locale decimal at 32 bits", ["--locale", "4294967295", "schema"], 0),
    ("--locale decimal beyond 32 bits", ["--locale", "4294967296", "schema"], 2),
    ("--locale long but small", ["--locale", "0x000000000001", "schema"], 0),
    ("--module that cannot be loaded", ["--module", "{d}/good.txt", "schema"], 2),
    ("--module twice", ["--module", "{module}", "validate", "{example}"], 0),
    ("--module=PATH", ["--module={module}", "validate", "{example}"], 0),
    ("--locale=LCID", ["--locale=0x0407", "schema"], 0),
    ("validate standard input and a file", ["validate", "-", "{d}/clean.json"], 1),
]


@pytest.mark.parametrize("args,status", [c[1:] for c in STATUSES], ids=[c[0] for c in STATUSES])
def test_exit_status(request, tool, files, args, status):
    example = request.getfixturevalue("example") if "{example}" in " ".join(args) else None
    done = tool(*(a.format(d=files, example=example, module=tool.module) for a in args))
    assert done.returncode == status, done.stderr.decode("utf-8", "replace")


def test_system_variables_need_their_module(tool, example):
    done = tool.run(tool.krstv, "validate", example)
    assert done.returncode == 1
    assert "/variables/0/type" in [m["pointer"] for m in diagnostics(done)]


def test_standard_input_is_read_for_dash(tool):
    done = tool("validate", "-", stdin=definitions(USER % '"1"').encode())
    assert done.returncode == 1
    assert [m["file"] for m in diagnostics(done)] == ["<stdin>"]


def test_diagnostic_names_file_line_column_and_pointer(tool, files):
    # Column in characters: the name holds two two-byte characters before the offending range.
    text = definitions(USER % 1, '{"kind": "user", "name": "Wärme°", "scope": 1, '
                       '"valueType": "double", "range": {"min": 125, "max": -40}}')
    path = files / "range.json"
    path.write_text(text, "utf-8")
    done = tool("validate", "--strict", path)
    assert done.returncode == 1
    # The inverted range is a warning, and so is a range without predefinition type "range".
    [found, *_] = [m for m in diagnostics(done) if m["severity"] == "warning"]
    lines = text.splitlines()
    line = next(i for i, l in enumerate(lines) if "Wärme" in l)
    assert (found["file"], int(found["line"]), int(found["column"])) == \
        (str(path), line + 1, lines[line].index('{"min"') + 1)
    assert found["pointer"] == "/variables/1/range"


def test_warning_is_shown_as_warning(tool, files):
    done = tool("validate", files / "warning.json")
    assert [(m["severity"], m["pointer"]) for m in diagnostics(done)] == \
        [("warning", "/variables/0/scope")]


def test_diagnostics_stay_on_one_line(tool, files):
    path = files / "control.json"
    path.write_text(definitions('{"kind": "user", "name": "T", "scope": 1, '
                                '"valueType": "double", "a\\nb": 1}'), "utf-8")
    [found] = diagnostics(tool("validate", path))
    assert found["pointer"] == "/variables/0/a\\nb"


def cases(schema):
    return [c for c in INVALID["cases"] if c["schema"] == schema]


def refuse(tool, tmp_path, schema, *extra):
    """Each invalid document of the table of a kind in a file of its own, all checked by one run
    of the tool: the diagnostics by case."""
    paths = []
    for i, case in enumerate(cases(schema)):
        paths.append(tmp_path / f"{schema}-{i}.json")
        paths[-1].write_text(json.dumps(case["document"], ensure_ascii=False), "utf-8")
    done = tool("validate", *extra, *paths)
    assert done.returncode == 1
    found = {}
    for m in diagnostics(done):
        found.setdefault(m["file"], []).append(m)
    return [found.get(str(p), []) for p in paths]


@pytest.fixture(scope="module")
def refused_definitions(tool, tmp_path_factory):
    return refuse(tool, tmp_path_factory.mktemp("invalid"), "definitions")


@pytest.fixture(scope="module")
def refused_values(tool, example, tmp_path_factory):
    return refuse(tool, tmp_path_factory.mktemp("invalid"), "values", "--definitions", example)


@pytest.mark.parametrize("schema,index,case",
                         [(s, i, c) for s in ("definitions", "values")
                          for i, c in enumerate(cases(s))],
                         ids=lambda v: v["rule"] if isinstance(v, dict) else str(v))
def test_reader_refuses_invalid_document_at_its_pointer(request, schema, index, case):
    refused = request.getfixturevalue(f"refused_{schema}")
    errors = [m for m in refused[index] if m["severity"] == "error"]
    assert errors, case["rule"]
    assert case["pointer"] in [m["pointer"] or "" for m in errors], errors[0].string


def test_documented_examples_are_read(tool, example, tmp_path):
    for i, document in enumerate(DOC_BLOCKS):
        path = tmp_path / f"{i}.json"
        path.write_text(json.dumps(document, ensure_ascii=False), "utf-8")
        # Strict for definitions; a values document is read against the example, whose Stop
        # has a mask with a warning.
        values = document["format"] == "krstv-values"
        done = tool("validate", *(["--definitions", example] if values else ["--strict"]), path)
        assert done.returncode == 0, done.stderr.decode("utf-8")
        assert str(path) not in done.stderr.decode("utf-8")


@pytest.mark.parametrize("kind", sorted(SCHEMAS))
def test_schema_prints_the_file(tool, kind):
    done = tool("schema", kind)
    assert done.stdout == SCHEMAS[kind].read_bytes()


def test_version_is_the_projects(tool):
    assert tool("--version").stdout.decode().split() == ["krstv", tool.version]


def section(text, start, end):
    """The lines of text after the line `start` (and the blank line under it) up to and
    including the first line that ends with `end`."""
    lines = text.splitlines()
    first = lines.index(start) + 2
    last = next(i for i in range(first, len(lines)) if lines[i].endswith(end))
    return lines[first:last + 1]


def test_check_equals_the_example_program(tool, example):
    demo = tool.run(tool.demo, SAMPLE)
    done = tool("check", example, SAMPLE)
    assert demo.returncode == done.returncode == 0
    assert done.stdout.decode("utf-8").splitlines() == \
        section(demo.stdout.decode("utf-8"), "Values", " values accepted.")
    # The skipped lines alike, each with its line number, after the definitions' one warning.
    warning, *skipped = done.stderr.decode("utf-8").splitlines(keepends=True)
    assert warning.startswith(f"{example}:204:15: warning: /variables/11/mask: ")
    assert "".join(skipped).encode("utf-8") == demo.stderr


def test_check_json_lines(tool, example):
    table = tool("check", example, SAMPLE).stdout.decode("utf-8").splitlines()[2:-2]
    lines = tool("check", "--json", example, SAMPLE).stdout.decode("utf-8").splitlines()
    rows = [json.loads(line) for line in lines]
    assert [r["line"] for r in rows] == [int(t.split()[0]) for t in table]
    words = {"accepted": "accepted", "refused: not allowed": "not-allowed",
             "refused: unreadable": "unreadable"}
    assert [r["result"] for r in rows] == \
        [words[next(w for w in words if f"  {w}  " in t or t.endswith(w))] for t in table]
    by_line = {r["line"]: r for r in rows}
    # Texts whole and unescaped, null where the table shows "-".
    assert by_line[5] == {"line": 5, "variable": "Temperature", "input": "18.26",
                          "canonical": "18.26", "result": "accepted", "display": "18.3 °C"}
    assert by_line[20]["canonical"] is None and by_line[7]["display"] is None
    assert by_line[32]["input"] == "before\tafter"
    assert len(by_line[33]["display"]) == 70


def test_check_json_keeps_every_text(tool, example):
    text = 'a"b\\c\x01\x1f\x7f\u2028\U0001F600'
    done = tool("check", "--json", example, stdin=f"Note={text}\n".encode())
    [row] = [json.loads(line) for line in done.stdout.splitlines()]
    assert row["input"] == row["canonical"] == row["display"] == text


def test_check_reads_standard_input(tool, example):
    done = tool("check", "--json", example, stdin="Mode=Auto\r\nMode=auto\n".encode())
    assert [json.loads(line)["result"] for line in done.stdout.splitlines()] == \
        ["accepted", "not-allowed"]


def test_locale_chooses_the_names_of_months(tool, example):
    def shown(locale):
        done = tool("--locale", locale, "check", "--json", example,
                    stdin=b"Last service=2025-12-31T12:00:00Z\n")
        return json.loads(done.stdout)["display"]
    assert shown("0x0409") == "Dec 31, 2025"
    assert shown("0x0407") == shown("1031") != shown("0x0409")


@pytest.mark.parametrize("args", [["bogus"], ["--locale", "0x0409", "bogus", "x.json"],
                                  ["Validate", "x.json"]])
def test_an_unknown_command_is_named_with_the_commands(tool, args):
    done = tool(*args)
    word = args[-2] if len(args) > 1 and args[-1].endswith(".json") else args[0]
    assert done.returncode == 2
    assert done.stderr.decode("utf-8").splitlines()[0] == \
        f"krstv: '{word}' is not a command; the commands are validate, check, format, schema"


@pytest.mark.parametrize("args", [["--fast", "validate", "x.json"], ["--fast"]])
def test_an_unknown_option_before_the_command_is_named_as_an_option(tool, args):
    done = tool(*args)
    assert done.returncode == 2
    assert done.stderr.decode("utf-8").splitlines()[0] in [
        "krstv: unknown option '--fast'", "The following argument was not expected: --fast"]


def test_a_key_twice_is_refused_where_loading_refuses_it(tool, example, files):
    done = tool("validate", "--definitions", example, files / "key-twice.json")
    found = [m for m in diagnostics(done) if m["file"] == str(files / "key-twice.json")]
    assert [(m["line"], m["column"], m["severity"], m["pointer"]) for m in found] == \
        [("1", "159", "error", "/values/1/key")]  # at the second 7


def test_a_problem_of_the_whole_document_is_at_its_start(tool, files):
    path = files / "empty.json"
    path.write_bytes(b"")
    done = tool("validate", path)
    assert done.returncode == 1
    assert [(m["file"], m["line"], m["column"], m["severity"]) for m in diagnostics(done)] == \
        [(str(path), "1", "1", "error")]


def test_format_in_place_rewrites_the_good_and_leaves_the_bad(tool, tmp_path):
    good, bad, written = (tmp_path / n for n in ("good.json", "bad.json", "written.json"))
    good.write_text(definitions(USER % 1), "utf-8")
    bad_text = definitions(USER % '"1"')
    bad.write_text(bad_text, "utf-8")
    written.write_text(WRITTEN, "utf-8")
    before = written.stat().st_mtime_ns
    done = tool("format", "--in-place", bad, good, written)
    assert done.returncode == 1
    assert good.read_text("utf-8") == WRITTEN
    assert bad.read_text("utf-8") == bad_text
    assert written.stat().st_mtime_ns == before  # already in the writer's form: not touched
    assert [(m["file"], m["severity"], m["pointer"]) for m in diagnostics(done)] == \
        [(str(bad), "error", "/variables/0/scope")]
    assert done.stdout == b""


@pytest.mark.skipif(os.name != "posix" or bool(os.environ.get("KRSTV_EMULATOR")),
                    reason="the file size limit of a POSIX process")
def test_format_in_place_keeps_a_file_it_cannot_replace(tool, tmp_path):
    # The file size limit lets the tool read the document but not write its longer form.
    path = tmp_path / "good.json"
    text = definitions(USER % 1)
    path.write_text(text, "utf-8")

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (len(text), len(text)))

    done = subprocess.run([tool.krstv, "format", "--in-place", path], capture_output=True,
                          env=tool.env, timeout=120, preexec_fn=limit)
    assert done.returncode == 2
    assert done.stderr.decode("utf-8").splitlines() == [f"krstv: cannot write {path}"]
    assert path.read_text("utf-8") == text
    assert [p.name for p in tmp_path.iterdir()] == ["good.json"]  # nothing left beside it


def test_format_prints_the_writers_form(tool, files):
    done = tool("format", files / "clean.json")
    assert (done.returncode, done.stdout.decode("utf-8")) == (0, WRITTEN)


def options_of(help_text):
    return set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", help_text.split("Options:", 1)[1]
                          .split("Subcommands:", 1)[0]))


def test_the_manual_page_lists_every_option_and_command(tool):
    page = open(os.environ["KRSTV_MAN"], encoding="utf-8").read()
    main = tool.run(tool.krstv, "--help").stdout.decode("utf-8")
    commands = re.findall(r"^  (\w+) {2,}", main.split("Subcommands:", 1)[1], re.M)
    assert commands == ["validate", "check", "format", "schema"]
    for command in [None, *commands]:
        text = tool.run(tool.krstv, *([command] if command else []), "--help").stdout.decode()
        for option in options_of(text):
            assert f"**{option}**" in page, (command, option)
        if command:
            assert f"**{command}**" in page
    # The options the commands take, as this test knows them, all found in --help.
    assert options_of(tool.run(tool.krstv, "validate", "--help").stdout.decode()) == \
        {"-h", "--help", "--strict", "--definitions"}
    assert options_of(tool.run(tool.krstv, "format", "--help").stdout.decode()) == \
        {"-h", "--help", "-i", "--in-place"}


def test_check_json_line_of_each_result(tool, example):
    done = tool("check", "--json", example, stdin=b"Temperature=1e3\nTemperature=warm\nMode=Auto\n")
    assert done.stdout.decode("utf-8").splitlines() == [
        '{"line": 1, "variable": "Temperature", "input": "1e3", "canonical": "1000", '
        '"result": "not-allowed", "display": null}',
        '{"line": 2, "variable": "Temperature", "input": "warm", "canonical": null, '
        '"result": "unreadable", "display": null}',
        '{"line": 3, "variable": "Mode", "input": "Auto", "canonical": "Auto", '
        '"result": "accepted", "display": "Auto"}']
