# Types of krstv._frames. Debian's pandas 1.5 ships no type information: a DataFrame is Any
# to a type checker there.
from typing import Any, Iterable, NamedTuple, Optional, Union

import numpy as np
import numpy.typing as npt
import pandas as pd  # type: ignore[import]

from ._krstv import CheckResult, KeyMapping, StorageVariable, StorageVariableContainer
from ._krstv import ValueContainer

__all__ = [
    "CheckedArray",
    "ValueCheckError",
    "ValueCheckProblem",
    "check_array",
    "from_dataframe",
    "to_dataframe",
]

class CheckedArray(NamedTuple):
    results: npt.NDArray[np.int8]
    # bool, int32, float64, datetime64[ns], timedelta64[ns] or object of str, by value type
    values: npt.NDArray[Any]
    display: Optional[npt.NDArray[np.object_]]

def check_array(
    var: Optional[StorageVariable],
    texts: Union[npt.NDArray[np.str_], npt.NDArray[np.object_], Iterable[str]],
    *,
    display: bool = False,
) -> CheckedArray: ...

class ValueCheckProblem(NamedTuple):
    key: Optional[int]
    variable: Optional[str]
    handle: Optional[int]
    text: Optional[str]
    result: Optional[CheckResult]
    message: str

class ValueCheckError(ValueError):
    problems: list[ValueCheckProblem]
    def __init__(self, problems: list[ValueCheckProblem]) -> None: ...

def to_dataframe(
    container: StorageVariableContainer,
    values: ValueContainer,
    mapping: KeyMapping,
    *,
    empty_as_missing: bool = False,
) -> pd.DataFrame: ...
def from_dataframe(
    frame: pd.DataFrame, container: StorageVariableContainer
) -> tuple[ValueContainer, KeyMapping]: ...
