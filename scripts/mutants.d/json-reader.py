# Faults in the JSON reader: its syntax (positions, the numbers it hides from the parser, the
# nesting limit), its numbers, its rules of errors and warnings, the names that several
# variables share, and the one field of the values writer that goes with them.
GROUP = "json/"
TARGETS = ["KRStvJsonTest"]
TESTS = "^(KRStvJsonTest)$"

SYNTAX = "json/src/KRStvJsonReaderSyntax.cpp"
SYNTAX_H = "json/src/KRStvJsonReaderSyntax.h"
RULES = "json/src/KRStvJsonReaderRules.cpp"
DEFINITIONS = "json/src/KRStvJsonReaderDefinitions.cpp"
VALUES = "json/src/KRStvJsonReaderValues.cpp"
TEXT = "json/src/KRStvJsonText.cpp"
WRITER = "json/src/KRStvJsonWriter.cpp"

FAULTS = [
    # positions
    ("reader: the byte order mark takes a column", SYNTAX_H,
     [("HasByteOrderMark(m_document) ? 3 : 0", "HasByteOrderMark(m_document) ? 0 : 0")], False),
    ("reader: CRLF ends two lines", SYNTAX_H,
     [("(c == '\\n' && !afterCr)", "c == '\\n'")], False),
    ("reader: a lone CR ends no line", SYNTAX_H,
     [("if (c == '\\r' || (c == '\\n' && !afterCr)) {", "if (c == '\\n') {")], False),
    ("reader: the empty document without position", SYNTAX,
     [('m_context->Error(0, L"", L"the document is empty");',
       'm_context->Error(kNoOffset, L"", L"the document is empty");')], False),
    ("reader: nesting limit off by one", SYNTAX,
     [("m_stack.size() >= kMaxDepth", "m_stack.size() > kMaxDepth")], False),
    ("reader: the pointer of the level too deep counts one entry on", SYNTAX,
     [("frame.m_lItems - (last ? 0 : 1)", "frame.m_lItems")], False),
    # numbers
    ("reader: a three-digit exponent not hidden from the parser", SYNTAX,
     [("expDigits >= 3 ||", "expDigits > 3 ||")], False),
    ("reader: a hidden number read as its stand-in", SYNTAX,
     [("length = m_hidden[m_lHidden++].m_length;", "m_lHidden++;")], False),
    ("numbers: a negative exponent taken for too large", TEXT,
     [("text[e + 1] == '-'", "text[e + 1] == '+'")], False),
    ("numbers: trailing zeros do not scale", TEXT,
     [("digits.remove_suffix(1);\n        ++exponent;", "digits.remove_suffix(1);")], False),
    ("numbers: a decimal point refuses an integer", TEXT,
     [("    if (exponent < 0) {", "    if (exponent < 0 || fraction) {")], False),
    ("numbers: int32 largest refused", TEXT,
     [("value > std::numeric_limits<std::int32_t>::max()",
       "value >= std::numeric_limits<std::int32_t>::max()")], False),
    ("numbers: ten digits refused", TEXT,
     [("static_cast<std::int64_t>(digits.size()) + exponent > 10",
       "static_cast<std::int64_t>(digits.size()) + exponent > 9")], False),
    # rules
    ("rules: an inverted range an error again", RULES,
     [("} else if (!range.IsValid()) {\n            sink(EField::eRange, -1, Stv::eJsonWarning,",
       "} else if (!range.IsValid()) {\n            sink(EField::eRange, -1, Stv::eJsonError,")],
     False),
    ("rules: NaN in a list an error again", RULES,
     [("sink(EField::ePredefinedNumbers, static_cast<std::int32_t>(i), Stv::eJsonWarning,",
       "sink(EField::ePredefinedNumbers, static_cast<std::int32_t>(i), Stv::eJsonError,")],
     False),
    ("rules: a duration's mask taken for unused", RULES,
     [("const bool masked = type == Stv::eVtTime || type == Stv::eVtDuration;",
       "const bool masked = type == Stv::eVtTime;")], False),
    ("rules: an absent field's warning at the absent field's pointer", DEFINITIONS,
     [("m_context->Add(nodes[0].m_offset, pointer.Text(), severity,",
       "m_context->Add(nodes[0].m_offset, pointer.Text() + FieldPointer(field, entry), severity,")],
     False),
    ("rules: a value type without a name an error again", RULES,
     [("== nullptr) {\n        sink(EField::eValueType, -1, Stv::eJsonWarning,",
       "== nullptr) {\n        sink(EField::eValueType, -1, Stv::eJsonError,")], False),
    ("rules: a value type given by number where it has a name", DEFINITIONS,
     [("                       !name.empty()) {", "                       false) {")], False),
    ("rules: an unknown kind hides the variable's other problems", DEFINITIONS,
     [("&kindNumber)) {\n            kindNumber = -1;\n        }",
       "&kindNumber)) {\n            return;\n        }")], False),
    ("rules: an entry's node one too far", DEFINITIONS,
     [("m_lNode = array + 1;", "m_lNode = array;")], False),
    ("rules: did-you-mean minds the case", SYNTAX,
     [("const bool same = lower(a[i - 1]) == lower(b[j - 1]);",
       "const bool same = a[i - 1] == b[j - 1];")], False),
    # shared names
    ("names: the taken name's message names the count, not the variable", DEFINITIONS,
     [("std::to_wstring(it->second.first) +", "std::to_wstring(it->second.second) +")], False),
    ("names: the count of a shared name not kept", DEFINITIONS,
     [("            ++it->second.second;\n", "")], False),
    ("values: nameIndex one past the last taken", VALUES,
     [("nameIndex >= count", "nameIndex > count")], False),
    ("values: no warning for a shared name without nameIndex", VALUES,
     [("if (count > 1 && found[3] == 0) {", "if (count > 1 && found[3] != 0) {")], False),
    ("values: the earlier value of a pair named by the later", VALUES,
     [('L" already (/values/" +\n                                   std::to_wstring(it->second)',
       'L" already (/values/" +\n                                   std::to_wstring(index)')], False),
    ("values: a value its variable refuses an error again", VALUES,
     [("m_nodes->Warning(nodes[found[1]], valuePointer,\n"
       "                                 Quoted(text) + L\" is not allowed",
       "m_nodes->Error(nodes[found[1]], valuePointer,\n"
       "                                 Quoted(text) + L\" is not allowed")], False),
    ("values: the writer's cache of a name's handles ignores its own order", WRITER,
     [("std::lower_bound(handles.begin(), handles.end(), hstv)",
       "std::upper_bound(handles.begin(), handles.end(), hstv)")], False),
    ("writer: nameIndex written for every name", WRITER,
     [("if (handles.size() < 2) {", "if (handles.empty()) {")], False),
]
