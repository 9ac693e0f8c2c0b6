# Faults in the Python package: its C++ bindings and its Python files, caught by the suites of
# both builds of the package (with and without the direct path).
GROUP = "python/"
TARGETS = ["krstv_python", "krstv_python_plain", "krstv_demo", "krstv", "krstv_demo_module"]
TESTS = "^(python_tests|python_tests_plain)$"

DOCS = "python/krstv/_documents.py"
PY = "python/krstv/_python.py"
DOCS_CPP = "python/src/documents.cpp"
PROPS = "python/src/properties.cpp"
CHECKING = "python/src/checking.cpp"

FAULTS = [
    # The documents' Python layer.
    ("documents: a warning points one frame too deep", DOCS,
     [("stacklevel=3)", "stacklevel=2)")], False),
    ("documents: the count of further errors off by one", DOCS,
     [("(and {len(errors) - 1} more errors)", "(and {len(errors)} more errors)")], False),
    ("documents: the empty text taken for a path", DOCS,
     [('source.lstrip()[:1] in ("{", "")', 'source.lstrip()[:1] == "{"')], False),
    ("documents: a lone surrogate refused by the encoder", DOCS,
     [('source.encode("utf-8", "surrogatepass")', 'source.encode("utf-8")')], False),
    ("documents: DefinitionError no ValueError", DOCS,
     [("class DefinitionError(ValueError):", "class DefinitionError(Exception):")], False),
    ("documents: a source of the wrong type a ValueError", DOCS,
     [('raise TypeError(f"source: expected', 'raise ValueError(f"source: expected')], False),
    ("documents: check_definitions leaves the warnings out", DOCS,
     [("    ok, raw = _krstv._read_definitions(_document(source), None)\n"
       "    return _problems(raw)",
       "    ok, raw = _krstv._read_definitions(_document(source), None)\n"
       "    return [p for p in _problems(raw) if p.severity == \"error\"]")], False),
    ("documents: a refused document raises nothing", DOCS,
     [("    if not ok:\n        raise DefinitionError(problems)\n    for p in problems:",
       "    for p in problems if ok else []:")], False),
    # The documents' bindings.
    ("documents: line and column swapped", DOCS_CPP,
     [("py::make_tuple(p.m_lLine, p.m_lColumn,", "py::make_tuple(p.m_lColumn, p.m_lLine,")],
     False),
    ("documents: every problem an error", DOCS_CPP,
     [('p.m_eSeverity == Stv::eJsonWarning ? "warning" : "error"', '"error"')], False),
    ("documents: a problem's text shown with the other severity", DOCS_CPP,
     [('severity == "warning" ? Stv::eJsonWarning : Stv::eJsonError',
       'severity == "warning" ? Stv::eJsonError : Stv::eJsonWarning')], False),
    # The mapping protocol of the container (the values' conversions have their own group).
    ("container: pop of an absent handle gives None", PY,
     [("        if default is _MISSING:\n            raise\n",
       "        if default is _MISSING:\n            return None\n")], False),
    ("names: format exported by the star import", PY,
     [('n for n in vars(_krstv) if not n.startswith("_") and n != "format"',
       'n for n in vars(_krstv) if not n.startswith("_")')], False),
    # Definitions.
    ("properties: a JSON name spelled another way", PROPS,
     [('{"predefined_numbers", "predefined_doubles"}',
       '{"predefined_number", "predefined_doubles"}')],
     False),
    ("properties: both names of a field taken", PROPS,
     [("    if (a && b) {", "    if (a && b && false) {")], False),
    ("properties: mask names the unit", PROPS, [('{"mask", "format"}', '{"mask", "unit"}')], False),
    ("properties: not editable by default with a notation", PROPS,
     [("notation.Make(), editable.value_or(true)", "notation.Make(), editable.value_or(false)")],
     False),
    ("properties: precision 0 by default", PROPS,
     [("precision.value_or(-1)", "precision.value_or(0)")], False),
    ("properties: value_update's keyword dropped for update", PROPS,
     [('Either(std::move(valueUpdate), std::move(update), "value_update", "update");',
       'Either(std::move(valueUpdate), std::optional<Int32>(), "value_update", "update");')],
     False),
    # The library's vocabulary.
    ("vocabulary: a physical stream variable made a plain one", "python/src/variables.cpp",
     [("        case Stv::eStvKindPhysStream:\n"
       "            return std::make_unique<PyPhysStrv>();\n", "")], False),
    ("vocabulary: a renamed variable not indexed again", PROPS,
     [("    if (renamed && !v.m_owned) {", "    if (renamed && v.m_owned) {")], False),
    ("vocabulary: a member's Python name without its underscores", "python/src/module.cpp",
     [("        if (*p == L'-' || (*p >= L'A' && *p <= L'Z' && p != name)) {",
       "        if (*p == L'-') {")], False),
    ("vocabulary: NaN keys equal to numbers", "python/src/values.cpp",
     [("[less](const K& a, const K& b) { return !less(a, b) && !less(b, a); }",
       "[less](const K& a, const K& b) { return !less(a, b); }")], False),
    ("vocabulary: from_text ignores case", PY,
     [("        if name == text:", "        if name.lower() == text.lower():")], False),
    # Checking.
    ("checking: display for every text read", CHECKING,
     [("result == Stv::eCheckAccepted ? StrOf(display) : Py_NewRef(Py_None)",
       "IsRead(result) ? StrOf(display) : Py_NewRef(Py_None)")], False),
    ("checking: a canonical text that differs handed back as the text", CHECKING,
     [("read == text && PyUnicode_CheckExact(item)", "PyUnicode_CheckExact(item)")], False),
    ("checking: check of None true", CHECKING,
     [("            if (stv == nullptr) {\n                return false;",
       "            if (stv == nullptr) {\n                return true;")], False),
]
