# Faults in the writer of JSON documents and in the atomic replacement of a file.
GROUP = "json/"
TARGETS = ["KRStvJsonTest", "KRStvJsonFileTest", "KRStvJsonClosureTest"]
TESTS = "^(KRStvJsonTest|KRStvJsonFileTest|KRStvJsonClosureTest)$"

WRITER = "json/src/KRStvJsonWriter.cpp"
TEXT = "json/src/KRStvJsonText.cpp"
CODEC = "json/src/codec/KRStvUtf8.cpp"
FILE = "json/src/KRStvJsonFilePosix.cpp"

FAULTS = [
    # the document
    ("writer: description left out", WRITER,
     [("    out->Field(3, EField::eDescription);\n    out->Text(p.m_strDescription);\n", "")],
     False),
    ("writer: range max written as min", WRITER,
     [("out->Double(p.m_range.m_dMax);", "out->Double(p.m_range.m_dMin);")], False),
    ("writer: scientific written from editable", WRITER,
     [("out->Bool(p.m_notation.m_bScientific);", "out->Bool(p.m_bEditable);")], False),
    ("writer: last predefined string dropped", WRITER,
     [("i < p.m_vecPredefinedString.size()", "i + 1 < p.m_vecPredefinedString.size()")], False),
    ("writer: physical unit written as physical type", WRITER,
     [("out->Text(phys->GetPhysUnit());", "out->Text(phys->GetPhysType());")], False),
    ("writer: key -1 written", WRITER, [("if (key != -1) {", "if (key != -2) {")], False),
    ("writer: value written as given, not canonical", WRITER,
     [("out->Text(KRStvValueDataUtil::ConvertToType(stv->GetValueType(), data).m_str);",
       "out->Text(data.m_str);")], False),
    ("writer: mapping form not in value-handle order", WRITER,
     [("if (a.m_hstvValue != b.m_hstvValue) {", "if (false) {")], False),
    # texts and numbers
    ("escape: backslash written raw", CODEC,
     [('out->append("\\\\\\\\");', 'out->append("\\\\");')], False),
    ("escape: U+001F written raw", CODEC,
     [("static_cast<unsigned char>(c) < 0x20", "static_cast<unsigned char>(c) < 0x1F")], False),
    ("escape: lone surrogate written as U+FFFD", CODEC,
     [("AppendEscape(out, cp);", "AppendUtf8(out, 0xFFFD);")], False),
    ("number: -0 written as 0", TEXT,
     [("    } else {\n        char buffer[32];",
       "    } else if (value == 0) {\n        out->push_back('0');\n    } else {\n        char buffer[32];")],
     False),
    ("number: infinities' signs swapped", TEXT,
     [('out->append(value < 0 ? "\\"-Infinity\\"" : "\\"Infinity\\"");',
       'out->append(value > 0 ? "\\"-Infinity\\"" : "\\"Infinity\\"");')], False),
    # the file
    ("file: permission bits not copied", FILE,
     [("ok = ::fchmod(fd, old.st_mode & 07777) == 0;", "ok = true;")], False),
    ("file: set-id bits dropped", FILE,
     [("old.st_mode & 07777", "old.st_mode & 0777")], False),
    ("file: a new file made 0600", FILE,
     [("O_NOFOLLOW | O_CLOEXEC, 0666)", "O_NOFOLLOW | O_CLOEXEC, 0600)")], False),
    ("file: temporary file not removed on failure", FILE,
     [("        ::unlink(temp.c_str());\n", "")], False),
    ("file: short write reported as success", FILE,
     [("        if (n <= 0) {\n            return false;", "        if (n <= 0) {\n            return true;")],
     False),
    ("file: written in place, truncating the old file", FILE,
     [("temp = folder / TemporaryFileName();", "temp = target;"),
      ("O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW", "O_WRONLY | O_CREAT | O_TRUNC")], False),
    ("file: a target that is not a regular file renamed over", FILE,
     [("!S_ISREG(old.st_mode) || ", "")], False),
    ("file: write permission of the old file not asked", FILE,
     [(" || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0", "")], False),
    ("file: a relative link resolved from the working folder", FILE,
     [("target.is_absolute() ? target : pPath->parent_path() / target", "target")], False),
    ("file: temporary file in the working folder", FILE,
     [("temp = folder / TemporaryFileName();", "temp = TemporaryFileName();")], False),
    ("file: a failed rename reported as success", FILE,
     [("ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;",
       "ok = ok && (::rename(temp.c_str(), target.c_str()), true);")], False),
]
