import importlib.util
import pathlib
import warnings
from typing import Iterator

import pytest

import krstv


def temperature_properties() -> krstv.Properties:
    """A double with unit, precision 1 and the range -40 to 125."""
    p = krstv.Properties("Temperature", "Water temperature", 1, krstv.ValueType.DOUBLE,
                         unit="°C", precision=1, other_values_allowed=False)
    p.predef_type = krstv.PredefType.RANGE
    p.range = (-40.0, 125.0)
    return p


@pytest.fixture
def temperature() -> krstv.StorageVariable:
    return krstv.create_user_defined_variable(temperature_properties())


def udv(name: str = "v") -> krstv.StorageVariable:
    return krstv.create_user_defined_variable(krstv.Properties(name, "", 1, krstv.ValueType.INT))


@pytest.fixture(scope="module")
def example() -> Iterator[krstv.StorageVariableContainer]:
    """The example program's variables, read from its document with its kinds registered (those
    of examples/python/demo.py)."""
    root = pathlib.Path(__file__).resolve().parents[2]
    found = importlib.util.spec_from_file_location("demo", root / "examples" / "python" / "demo.py")
    assert found is not None and found.loader is not None
    demo = importlib.util.module_from_spec(found)
    found.loader.exec_module(demo)
    for id, text in demo.TEXTS.items():
        krstv.set_text(id, text)
    registrations = demo.register_kinds()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", krstv.DefinitionWarning)  # Stop's mask, on purpose
        yield krstv.load_definitions(root / "examples" / "definitions.json")
    for r in registrations:
        r.close()
