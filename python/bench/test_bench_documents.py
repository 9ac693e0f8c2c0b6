"""Reading a definitions document of 10^4 user-defined variables from Python: krstv's
load_definitions against what a Python user would otherwise write (json.loads and a loop of the
package's calls making the same variables). Run by `make bench`, not by `make test`."""

import json
import random

import krstv

N = 10_000

VALUE_TYPES = {"bool": krstv.ValueType.BOOL, "int": krstv.ValueType.INT,
               "double": krstv.ValueType.DOUBLE, "string": krstv.ValueType.STRING,
               "time": krstv.ValueType.TIME}
PREDEF_TYPES = {"none": krstv.PredefType.NONE, "list": krstv.PredefType.LIST,
                "range": krstv.PredefType.RANGE}


def make_container() -> krstv.StorageVariableContainer:
    """A plant's definitions in a fixed mix, as the C++ benchmark makes them."""
    rng = random.Random(31)
    c = krstv.StorageVariableContainer()
    for i in range(N):
        name = f"Line{i % 7}.Station{i % 40}.Signal{i}"
        kind = rng.randrange(5)
        if kind == 0:
            p = krstv.Properties(name, "Boiler switch", 1, krstv.ValueType.BOOL,
                                 other_values_allowed=False)
            p.predefined_strings = ["off", "on"]
        elif kind == 1:
            p = krstv.Properties(name, "Operating mode", 1, krstv.ValueType.STRING,
                                 other_values_allowed=False)
            p.predef_type = krstv.PredefType.LIST
            p.predefined_strings = ["Auto", "Manual", "Service"]
        elif kind == 2:
            p = krstv.Properties(name, "Start of the run", 1, krstv.ValueType.TIME,
                                 format="yyyy-MM-dd HH:mm")
        elif kind == 3:
            p = krstv.Properties(name, "Pumps running", 1, krstv.ValueType.INT)
        else:
            p = krstv.Properties(name, "Water temperature", 1, krstv.ValueType.DOUBLE,
                                 unit="°C", precision=1, other_values_allowed=False)
            p.predef_type = krstv.PredefType.RANGE
            p.range = (-40.0 + rng.randrange(20) * 0.25, 125.5)
        c.add(krstv.create_user_defined_variable(p))
    return c


DOCUMENT = krstv.dump_definitions(make_container())


def plain(document: str) -> krstv.StorageVariableContainer:
    """json.loads and the package's calls, field by field (user-defined variables only)."""
    c = krstv.StorageVariableContainer()
    for v in json.loads(document)["variables"]:
        p = krstv.Properties(v["name"], v["description"], v["scope"],
                             VALUE_TYPES[v["valueType"]], unit=v["unit"],
                             precision=v["precision"], scientific=v["scientific"],
                             format=v["mask"], editable=v["editable"],
                             other_values_allowed=v["otherValuesAllowed"])
        p.predef_type = PREDEF_TYPES[v["predefType"]]
        p.predefined_strings = v["predefinedStrings"]
        p.predefined_doubles = [float(x) for x in v["predefinedNumbers"]]
        p.range = (float(v["range"]["min"]), float(v["range"]["max"]))
        c.add(krstv.create_user_defined_variable(p))
    return c


def test_load_definitions(benchmark) -> None:  # type: ignore[no-untyped-def]
    benchmark.extra_info["definitions"] = N
    c = benchmark(krstv.load_definitions, DOCUMENT)
    assert len(c) == N


def test_json_loads_and_a_loop(benchmark) -> None:  # type: ignore[no-untyped-def]
    benchmark.extra_info["definitions"] = N
    c = benchmark(plain, DOCUMENT)
    assert krstv.dump_definitions(c) == DOCUMENT
