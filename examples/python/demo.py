"""The example program's road in Python: texts for the system kinds, a container of variables
of every kind, lookups, values made from text, checked, kept and formatted, all printed as the
C++ example program (examples/demo.cpp) prints them.

    demo.py FILE     checks and formats the name=value lines of FILE ('-': standard input)

Exit status: 0 when every line was read, 1 when the input cannot be opened, 2 when some lines
could not be read (longer than the line limit, not UTF-8); each is reported on standard error.
"""

from __future__ import annotations

import os
import sys
import time
from typing import BinaryIO, Iterator, NamedTuple, cast

import krstv

SCOPE_STATION = 1
STRV_TYPE_LOG = 1
STRV_TYPE_PHYS = 3

# The system kinds of the C++ example's module, registered from Python with the same texts.
STATION_NAME, SAMPLE_INTERVAL, LAST_SERVICE = 101, 102, 103
TEXTS = {
    51001: "Station name",
    51002: "Name of the measuring station",
    51003: "Sample interval",
    51004: "Time between two samples",
    51005: "Last service",
    51006: "Date of the last service",
}

LINE_LIMIT = 64 * 1024
ECHO_CHARS = 32
RESULT_NAMES = {
    krstv.CheckResult.ACCEPTED: "accepted",
    krstv.CheckResult.NOT_ALLOWED: "refused: not allowed",
    krstv.CheckResult.UNREADABLE: "refused: unreadable",
    krstv.CheckResult.NO_VARIABLE: "refused: no variable",
}


def register_kinds() -> list[krstv.SystemKindRegistration]:
    """Step 1: the module's kinds; their variables take name and description from the texts."""
    return [
        krstv.register_system_kind(
            STATION_NAME, 51001, 51002, SCOPE_STATION, krstv.ValueType.STRING_FREE
        ),
        krstv.register_system_kind(
            SAMPLE_INTERVAL, 51003, 51004, SCOPE_STATION, krstv.ValueType.DOUBLE,
            unit="s", precision=1, scientific=False,
        ),
        krstv.register_system_kind(
            LAST_SERVICE, 51005, 51006, SCOPE_STATION, krstv.ValueType.TIME,
            format="MMM d, y", editable=False,
        ),
    ]


def is_hidden(cp: int) -> bool:
    return (
        cp < 0x20
        or 0x7F <= cp <= 0x9F
        or cp in (0x200E, 0x200F, 0xFEFF)
        or 0x2028 <= cp <= 0x202E
        or 0x2066 <= cp <= 0x2069
        or 0xD800 <= cp <= 0xDFFF
    )


ESCAPES = {0: "\\0", 9: "\\t", 10: "\\n", 13: "\\r", 0x5C: "\\\\"}


def echo(text: str) -> str:
    """A text as it is echoed: quoted, hidden characters escaped, cut after ECHO_CHARS."""
    out = []
    for ch in text[:ECHO_CHARS]:
        cp = ord(ch)
        if cp in ESCAPES:
            out.append(ESCAPES[cp])
        elif not is_hidden(cp):
            out.append(ch)
        else:
            out.append(f"\\x{cp:02x}" if cp < 0x100 else f"\\u{{{cp:04x}}}")
    more = len(text) - ECHO_CHARS
    return '"' + "".join(out) + '"' + (f"\u2026(+{more})" if more > 0 else "")


def print_table(header: list[str], rows: list[list[str]]) -> None:
    widths = [max(len(row[c]) for row in [header, *rows]) for c in range(len(header))]

    def line(row: list[str]) -> str:
        cells = [cell.ljust(w) if c + 1 < len(row) else cell
                 for c, (cell, w) in enumerate(zip(row, widths))]
        return "  ".join(cells).rstrip(" ")

    print(line(header))
    print(line(["-" * w for w in widths]))
    for row in rows:
        print(line(row))


def kind_name(stv: krstv.StorageVariable) -> str:
    kind = stv.stv_kind
    if kind == krstv.StvKind.SYSTEM:  # a system variable's kind attribute is its system kind
        return f"system {cast(krstv.SystemVariable, stv).kind}"
    if kind == krstv.StvKind.STREAM:
        return f"stream {cast(krstv.StreamVariable, stv).stream_type}"
    return "phys stream" if kind == krstv.StvKind.PHYS_STREAM else "user-defined"


def value_type_name(vt: int) -> str:
    """The library's name of the value type ("string-free")."""
    return krstv.ValueType(vt).text


def number(x: float) -> str:
    return krstv.Value.from_python(x).text


def definition(stv: krstv.StorageVariable) -> str:
    parts = []
    if stv.unit:
        parts.append(f"unit {stv.unit}")
    if stv.precision != -1:
        parts.append(f"precision {stv.precision}")
    low, high = stv.range
    if stv.predef_type == krstv.PredefType.RANGE and (low, high) != (0.0, 0.0):
        parts.append(f"range {number(low)} to {number(high)}")
    listed = ", ".join(stv.predefined_strings)
    if listed:
        if stv.value_type == krstv.ValueType.BOOL:
            parts.append(f"labels {listed}")
        else:
            parts.append(("suggested " if stv.other_values_allowed else "one of ") + listed)
    if stv.format:
        valid = krstv.is_format_valid(stv)
        parts.append(f"mask {echo(stv.format)}" + ("" if valid else " (not valid)"))
    if isinstance(stv, krstv.PhysStreamVariable):
        parts.append(f"{stv.phys_type} in {stv.phys_unit}")
    return "; ".join(parts)


def create_variables(stvs: krstv.StorageVariableContainer) -> None:
    """Step 2: one system variable per registered kind, then the host's own variables."""
    for sysv in krstv.create_all_system_variables():
        stvs.add(sysv)

    vt = krstv.ValueType
    temperature = krstv.Properties(
        "Temperature", "Water temperature", SCOPE_STATION, vt.DOUBLE,
        unit="°C", precision=1, scientific=False, other_values_allowed=False,
    )
    temperature.predef_type = krstv.PredefType.RANGE
    temperature.range = (-40.0, 125.0)
    heater = krstv.Properties(
        "Heater", "Heater switch", SCOPE_STATION, vt.BOOL, other_values_allowed=False
    )
    heater.predefined_strings = ["off", "on"]  # the labels of false and true
    mode = krstv.Properties(
        "Mode", "Operating mode", SCOPE_STATION, vt.STRING, other_values_allowed=False
    )
    mode.predef_type = krstv.PredefType.LIST
    mode.predefined_strings = ["Auto", "Manual", "Service"]
    definitions = [
        temperature,
        heater,
        mode,
        krstv.Properties("Start", "Start of the run", SCOPE_STATION, vt.TIME,
                         format="yyyy-MM-dd HH:mm"),
        krstv.Properties("Cycle", "Length of a cycle", SCOPE_STATION, vt.DURATION, format="H:mm"),
        krstv.Properties("Batch", "Batch number, empty for none", SCOPE_STATION, vt.INT_OR_NONE),
        krstv.Properties("Pumps", "Pumps running", SCOPE_STATION, vt.INT),
        krstv.Properties("Note", "Free note", SCOPE_STATION, vt.STRING_FREE),
        # A mask with a letter that no time field has: shown as itself, and marked.
        krstv.Properties("Stop", "End of the run", SCOPE_STATION, vt.TIME,
                         format="yyyy-QQ-dd HH:mm"),
    ]
    for properties in definitions:
        stvs.add(krstv.create_user_defined_variable(properties))

    # Stream variables always take free text, whatever the definition says.
    stvs.add(krstv.create_stream_variable(STRV_TYPE_LOG, krstv.Properties(
        "Log", "Event log stream", SCOPE_STATION, vt.STRING_FREE, editable=False)))
    stvs.add(krstv.create_phys_stream_variable("pressure", "bar", krstv.Properties(
        "Pressure", "Pressure sensor stream", SCOPE_STATION, vt.STRING_FREE, editable=False)))


def join_handles(handles: list[int]) -> str:
    return " ".join(map(str, handles)) or "-"


def print_variables(stvs: krstv.StorageVariableContainer) -> None:
    """Step 3: every variable by handle, the handles by kind and by system kind."""
    rows = [
        [str(h), stv.name, kind_name(stv), value_type_name(stv.value_type), stv.description,
         definition(stv)]
        for h, stv in stvs.items()
    ]
    print("Variables\n")
    print_table(["handle", "name", "kind", "value type", "description", "definition"], rows)
    print(
        f"\nBy kind: user-defined {join_handles(stvs.udv_handles())}; "
        f"system {join_handles(stvs.sysv_handles())}; "
        f"stream {join_handles(stvs.strv_handles())} "
        f"(physical {join_handles(stvs.strv_handles(STRV_TYPE_PHYS))})"
    )
    by_kind = ", ".join(
        f"{kind} -> {stvs.sysv_handle(kind)}" for kind in krstv.system_kinds()
    )
    print(f"By system kind: {by_kind}\n")


class Input(NamedTuple):
    line: int
    hstv: int
    text: str


def report(number: int, what: str) -> None:
    print(f"line {number}: {what}", file=sys.stderr)


def lines_of(stream: BinaryIO) -> Iterator[bytes]:
    for raw in stream:
        yield raw[:-1] if raw.endswith(b"\n") else raw


def read_inputs(stream: BinaryIO, stvs: krstv.StorageVariableContainer) -> tuple[list[Input], int]:
    """name=value lines; returns the inputs and how many lines could not be read."""
    inputs: list[Input] = []
    unread = 0
    for number, raw in enumerate(lines_of(stream), start=1):
        if raw.endswith(b"\r"):
            raw = raw[:-1]
        if len(raw) > LINE_LIMIT:
            report(number, f"cannot read: longer than {LINE_LIMIT} bytes")
            unread += 1
            continue
        if number == 1 and raw.startswith(b"\xef\xbb\xbf"):
            raw = raw[3:]
        try:
            line = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            report(number, f"cannot read: not UTF-8 (byte {e.start + 1})")
            unread += 1
            continue
        if not line.strip(" \t") or line.startswith("#"):
            continue
        name, eq, text = line.partition("=")
        # A name held twice means its lowest handle, as a values document means it.
        handles = stvs.find(name) if eq else []
        if not eq:
            report(number, f"skipped: no '=' in {echo(line)}")
        elif not handles:
            report(number, f"skipped: unknown variable {echo(name)}")
        else:
            inputs.append(Input(number, handles[0], text))
    return inputs, unread


def check_keep_and_format(stvs: krstv.StorageVariableContainer, inputs: list[Input]) -> None:
    """Steps 4 to 7 for every input: check the text and make the value, keep it, format it."""
    values = krstv.ValueContainer()
    mapping = krstv.KeyMapping()
    rows = []
    accepted = 0
    for item in inputs:
        stv = stvs[item.hstv]
        vt = stv.value_type
        result, value = krstv.check_text(stv, item.text)
        canonical = echo(value.text) if value is not None else "-"
        display = "-"
        if result == krstv.CheckResult.ACCEPTED and value is not None:
            mapping.add(item.hstv, item.line, values.add(value.text))
            accepted += 1
            # Shown as it is kept: the payload under the value key, typed by its variable.
            kept = values[mapping.get(item.hstv, item.line) or 0]
            display = echo(krstv.format(stv, krstv.Value(vt, kept)))
        rows.append([str(item.line), stv.name, kind_name(stv), value_type_name(vt),
                     echo(item.text), canonical, RESULT_NAMES[result], display])
    print("Values\n")
    print_table(["line", "variable", "kind", "value type", "input", "canonical", "result",
                 "display"], rows)
    print(f"\n{accepted} of {len(inputs)} values accepted.")
    if len(values):
        print("Kept by variable (value key -> value handle):")
    for h, stv in stvs.items():
        kept_text = "".join(f" {key}->{hvalue}" for _, key, hvalue in mapping.entries(h))
        if kept_text:
            print(f"  {stv.name}:{kept_text}")


def main(argv: list[str]) -> int:
    # The default locale is en-US and times are shown in UTC, whatever the environment says.
    os.environ["TZ"] = "UTC"
    time.tzset()
    krstv.set_default_locale(0x0409)
    if len(argv) != 2:
        print("usage: demo.py FILE | -", file=sys.stderr)
        return 1
    path = argv[1]
    try:
        stream = sys.stdin.buffer if path == "-" else open(path, "rb")
    except OSError as e:
        print(f"demo.py: cannot open {path}: {e.strerror}", file=sys.stderr)
        return 1

    for text_id, text in TEXTS.items():
        krstv.set_text(text_id, text)
    registrations = register_kinds()
    try:
        stvs = krstv.StorageVariableContainer()
        create_variables(stvs)
        print_variables(stvs)
        with stream:
            inputs, unread = read_inputs(stream, stvs)
        check_keep_and_format(stvs, inputs)
    finally:
        for registration in registrations:
            registration.close()
    if unread:
        print(f"demo.py: {unread} {'line' if unread == 1 else 'lines'} could not be read",
              file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
