"""The tool krstv as the tests run it: the programs and the module of the build, each started
through the build's emulator (Wine for the Windows build) where there is one."""
import json
import os
import pathlib
import re
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = SOURCE / "examples" / "definitions.json"
SAMPLE = SOURCE / "examples" / "sample.txt"
SCHEMAS = {kind: SOURCE / "json" / "schema" / f"{kind}.schema.json"
           for kind in ("definitions", "values")}
INVALID = json.loads((SOURCE / "tests" / "json" / "invalid-documents.json").read_text("utf-8"))
# FILE:LINE:COLUMN: error|warning: POINTER: message; every problem has its position, the pointer
# is left out where there is none.
DIAGNOSTIC = re.compile(r"^(?P<file>.+?):(?P<line>\d+):(?P<column>\d+): "
                        r"(?P<severity>error|warning): (?:(?P<pointer>/[^:]*): )?(?P<message>.+)$")
# The documents shown in docs/json.md.
DOC_BLOCKS = [json.loads(block) for block in re.findall(
    r"^```json\n(.*?)^```$", (SOURCE / "docs" / "json.md").read_text("utf-8"), re.S | re.M)]


class Tool:
    """Runs the built programs in UTC; the default locale comes from the options."""

    def __init__(self):
        self.krstv = os.environ["KRSTV_TOOL"]
        self.demo = os.environ["KRSTV_DEMO"]
        self.module = os.environ["KRSTV_MODULE"]
        self.version = os.environ["KRSTV_VERSION"]
        self.module_suffix = pathlib.Path(self.module).suffix  # ".so", ".dll"
        emulator = os.environ.get("KRSTV_EMULATOR", "")
        self.prefix = emulator.split("|") if emulator else []
        # Output is UTF-8 whatever the locale says. Not under Wine: there a process started
        # with another locale rewrites the locale settings of the whole prefix, which the
        # tests running beside it at the same time would read.
        self.env = dict(os.environ, TZ="UTC")
        if not self.prefix:
            self.env.update(LC_ALL="de_DE.ISO-8859-1", LANG="de_DE.ISO-8859-1")

    def run(self, program, *args, stdin=b"", cwd=None):
        return subprocess.run(self.prefix + [program, *map(str, args)], input=stdin,
                              capture_output=True, env=self.env, timeout=120, cwd=cwd)

    def __call__(self, *args, stdin=b""):
        """krstv with the demo module loaded and en-US, then ARGS."""
        return self.run(self.krstv, "--module", self.module, "--locale", "0x0409", *args,
                        stdin=stdin)


@pytest.fixture(scope="session")
def tool():
    return Tool()


@pytest.fixture(scope="session")
def example(tool):
    """examples/definitions.json, the example program's variables. Its Stop keeps the program's
    time mask that the formatter cannot use, which the reader takes with a warning: the only
    problem of the document."""
    done = tool("validate", EXAMPLE)
    lines = done.stderr.decode("utf-8").splitlines()
    assert done.returncode == 0 and len(lines) == 1, lines
    assert ": warning: /variables/11/mask: " in lines[0], lines
    return EXAMPLE
