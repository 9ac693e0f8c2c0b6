# Types of the package krstv: the extension's public names. `format` is krstv.format but not
# in __all__, so that `from krstv import *` does not hide the builtin.
from ._krstv import *
from ._krstv import format as format

__all__ = [
    "CheckResult",
    "KeyMapping",
    "PhysStreamVariable",
    "PredefType",
    "Properties",
    "StorageVariable",
    "StorageVariableContainer",
    "StreamVariable",
    "SystemKindRegistration",
    "SystemVariable",
    "UserDefinedVariable",
    "Value",
    "ValueContainer",
    "ValueType",
    "ValueUpdate",
    "check",
    "check_text",
    "check_texts",
    "create_all_system_variables",
    "create_phys_stream_variable",
    "create_stream_variable",
    "create_system_variable",
    "create_user_defined_variable",
    "get_default_locale",
    "get_text",
    "is_format_valid",
    "is_type",
    "register_system_kind",
    "remove_text",
    "set_default_locale",
    "set_text",
    "system_kinds",
]
