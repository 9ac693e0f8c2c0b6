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
