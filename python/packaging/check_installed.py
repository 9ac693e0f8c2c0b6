"""Checks an installed krstv as its user meets it: run by the interpreter of the installation
(a venv, or Debian's with PYTHONPATH at an unpacked tree) with the installation's root as the
argument. The package, its extension and the four libraries must all come from that root,
and the stubs must be there."""

import importlib.metadata
import pathlib
import sys


def main() -> int:
    root = pathlib.Path(sys.argv[1]).resolve()
    import krstv

    failures = []
    package = pathlib.Path(krstv.__file__).resolve().parent
    if root not in package.parents:
        failures.append(f"krstv imported from {package}, not from {root}")
    if not (package / "py.typed").is_file() or not list(package.glob("*.pyi")):
        failures.append(f"no py.typed or no stubs in {package}")

    # What the loader took: each library exactly once, from the root.
    mapped = {}
    for line in pathlib.Path("/proc/self/maps").read_text().splitlines():
        path = line.split(maxsplit=5)[-1]
        name = path.rsplit("/", 1)[-1]
        if name.startswith(("libKRStv.so", "libKRStvJson.so", "libKRGen.so", "libKRTxts.so", "_krstv")):
            mapped.setdefault(name.split(".")[0], set()).add(pathlib.Path(path))
    for library in ("_krstv", "libKRStv", "libKRStvJson", "libKRGen", "libKRTxts"):
        paths = mapped.get(library, set())
        if len(paths) != 1 or root not in next(iter(paths)).parents:
            failures.append(f"{library} loaded from {sorted(map(str, paths))}, not from {root}")

    value = krstv.Value.from_python(6.02e23)
    if value.type != krstv.ValueType.DOUBLE or value.to_python() != 6.02e23:
        failures.append(f"the extension does not work: {value!r}")

    schema = krstv.definitions_schema()
    if schema.get("$id") != "urn:krstv:schema:definitions:1":
        failures.append(f"the package's definitions schema is not there: {schema.get('$id')!r}")

    # One version throughout: the package's, the library's it runs with, the installed
    # metadata's (a wheel has some; the Debian package has none).
    versions = {"krstv.__version__": krstv.__version__,
                "krstv.library_version()": krstv.library_version()}
    try:
        versions["the metadata"] = importlib.metadata.version("krstv")
    except importlib.metadata.PackageNotFoundError:
        pass
    if len(set(versions.values())) != 1:
        failures.append(f"the versions differ: {versions}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"krstv from {package}, libraries from {root}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
