"""validate and the Python package see the same problems: every document of the table of
invalid documents and a generated set of broken documents, each read by the tool and by the
package's load_definitions / load_values (the problems of their DefinitionError, or the
warnings they issue), give the same problems at the same places."""
import json
import os
import random
import subprocess

import pytest

from conftest import DIAGNOSTIC, EXAMPLE, INVALID

PACKAGE = os.environ.get("KRSTV_PYTHON_PATH", "")
pytestmark = pytest.mark.skipif(
    not PACKAGE or bool(os.environ.get("KRSTV_EMULATOR")),
    reason="the Python package is built only for the host")

# The example's definitions without its system variables, which need the module: the tool and
# the package read exactly the same variables.
DEFINITIONS = dict(json.loads(EXAMPLE.read_text("utf-8")))
DEFINITIONS["variables"] = [v for v in DEFINITIONS["variables"] if v["kind"] != "system"]
VALUES = {"format": "krstv-values", "version": 1, "values": [
    {"variable": "Temperature", "value": "21.5", "key": 1},
    {"variable": "Temperature", "value": "22", "key": 2},
    {"variable": "Mode", "value": "Auto"},
    {"variable": "Note", "value": "a \u00e4 \U0001F600"},
]}

# The package's problems of each file: (line, column, severity, pointer, message), as the
# package gives them, by a Python of its own on the package of the build.
PROBE = r"""
import json, sys, warnings
import krstv
defs, kind, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    stvs = krstv.load_definitions(open(defs, "rb").read()) if kind == "values" else None
out = {}
for path in paths:
    data = open(path, "rb").read()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            if kind == "definitions":
                krstv.load_definitions(data)
            else:
                krstv.load_values(data, stvs)
            found = []
        except krstv.DefinitionError as e:
            found = e.problems
    warned = [str(w.message) for w in caught]
    if warned:
        # A document that loads warns with its problems: the same as checking it finds, in
        # their order (no values document has a warning).
        found = krstv.check_definitions(data) if kind == "definitions" else []
        assert [str(p) for p in found] == warned, (path, warned)
    out[path] = [list(p) for p in found]
print(json.dumps(out))
"""


def escaped(text):
    """A message as the tool shows it: control characters and the backslash as escapes."""
    out = []
    for c in text:
        names = {"\0": "\\0", "\t": "\\t", "\n": "\\n", "\r": "\\r", "\\": "\\\\"}
        out.append(names.get(c, c if ord(c) >= 0x20 and not 0x7F <= ord(c) <= 0x9F
                             else f"\\x{ord(c):02x}"))
    return "".join(out)


def from_package(defs, kind, paths):
    env = dict(os.environ, PYTHONPATH=PACKAGE, TZ="UTC")
    done = subprocess.run(["/usr/bin/python3", "-c", PROBE, str(defs), kind, *map(str, paths)],
                          capture_output=True, env=env, timeout=300)
    assert done.returncode == 0, done.stderr.decode("utf-8", "replace")
    found = {}
    for path, problems in json.loads(done.stdout).items():
        # The tool places a problem of the whole document (no position) at 1:1.
        found[path] = [(max(p[0], 1), max(p[1], 1) if p[0] > 0 else 1, p[3], p[2], escaped(p[4]))
                       for p in problems]
    return found


def from_tool(tool, defs, kind, paths):
    extra = ["--definitions", defs] if kind == "values" else []
    done = tool.run(tool.krstv, "--locale", "0x0409", "validate", *extra, *paths)
    found = {str(p): [] for p in paths}
    for line in done.stderr.decode("utf-8").splitlines():
        m = DIAGNOSTIC.match(line)
        assert m, line
        if m["file"] == str(defs):
            continue
        found[m["file"]].append((int(m["line"]), int(m["column"]), m["severity"],
                                 m["pointer"] or "", m["message"]))
    return done.returncode, found


def compare(tool, tmp_path, kind, documents):
    defs = tmp_path / "definitions.json"
    defs.write_text(json.dumps(DEFINITIONS, ensure_ascii=False, indent=2), "utf-8")
    paths = []
    for i, document in enumerate(documents):
        paths.append(tmp_path / f"{kind}-{i}.json")
        paths[-1].write_bytes(document if isinstance(document, bytes)
                              else json.dumps(document, ensure_ascii=False).encode("utf-8"))
    status, tool_found = from_tool(tool, defs, kind, paths)
    package_found = from_package(defs, kind, paths)
    assert status in (0, 1)
    for path in map(str, paths):
        assert tool_found[path] == package_found[path], open(path, "rb").read()[:300]
    return tool_found


def table(schema):
    return [c["document"] for c in INVALID["cases"] if c["schema"] == schema]


@pytest.mark.parametrize("kind", ["definitions", "values"])
def test_table_of_invalid_documents(tool, tmp_path, kind):
    found = compare(tool, tmp_path, kind, table(kind))
    assert all(any(p[2] == "error" for p in problems) for problems in found.values())


def broken(document, rng):
    """`document` with one realistic mistake: a field dropped, doubled or of another type, a
    text changed, the JSON text cut or a byte changed."""
    text = json.dumps(document, ensure_ascii=False, indent=2).encode("utf-8")
    how = rng.randrange(6)
    if how == 0:
        return text[:rng.randrange(len(text))]
    if how == 1:
        i = rng.randrange(len(text))
        return text[:i] + bytes([rng.choice(b'{}[],:"\\0x \xff')]) + text[i + 1:]
    doc = json.loads(text)
    items = doc.get("variables") or doc.get("values")
    item = rng.choice(items)
    field = rng.choice(sorted(item))
    if how == 2:
        del item[field]
    elif how == 3:
        item[field] = rng.choice([None, True, -1, 2.5, "x", [], {}, 2 ** 40])
    elif how == 4:
        items.append(dict(item))
    else:
        doc[rng.choice(["format", "version", "extra"])] = rng.choice(["krstv-values", 2, "1"])
    return json.dumps(doc, ensure_ascii=False).encode("utf-8")


@pytest.mark.parametrize("kind", ["definitions", "values"])
def test_generated_documents(tool, tmp_path, kind):
    rng = random.Random(20270103 + len(kind))
    base = DEFINITIONS if kind == "definitions" else VALUES
    documents = [base] + [broken(base, rng) for _ in range(150)]
    found = compare(tool, tmp_path, kind, documents)
    # The documents are broken in many ways: most of them have an error.
    assert sum(any(p[2] == "error" for p in v) for v in found.values()) > 75


def test_a_key_twice_is_refused_at_its_place(tool, tmp_path):
    doc = dict(VALUES, values=VALUES["values"][:1] * 2)
    found = compare(tool, tmp_path, "values", [doc])
    [[(line, column, severity, pointer, message)]] = found.values()
    assert (line, severity, pointer) == (1, "error", "/values/1/key")
