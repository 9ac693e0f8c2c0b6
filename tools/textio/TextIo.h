// Input and output of the tool krstv and the example program: UTF-8 out and in whatever the
// global locale and code page, file names as given on the command line, echoes of input texts
// that cannot mislead a terminal, tables, and the name=value lines of an input file checked
// against their variables, each line that cannot be read reported on standard error.
#ifndef KRSTV_TEXTIO_H_
#define KRSTV_TEXTIO_H_

#include "KRStvValue.h"
#include "KRStvValueChecker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class KRStvStorageVariable;
class KRStvStorageVariableContainer;

namespace TextIo {

// The longest line that is read, in bytes without its line end; a longer line is reported and
// skipped, and never held in memory whole.
constexpr std::size_t kLineLimit = 64 * 1024;

// --- The platform (TextIoPlatform.cpp) ---

// The command line's arguments as UTF-8, the program's name first. On Windows they come from
// the wide command line, so that any name survives whatever the code page; elsewhere they are
// argv's bytes as they are.
std::vector<std::string> Arguments(int argc, char** argv);

// The path of a file named by UTF-8 text as Arguments gives it (a wide path on Windows).
std::filesystem::path PathOf(const std::string& name);

// Fixed output whatever the environment says: times in UTC, and SetUpOutput.
void SetUp();

// Standard output and standard error as UTF-8 with plain line feeds. On Windows a console is
// written through WriteConsoleW, a redirected stream as bytes.
void SetUpOutput();

// Opens the input named on the command line ('-': standard input, read as bytes). Null, with
// the system's reason on standard error after the program's name, when it cannot be opened;
// CloseInput closes it again.
std::FILE* OpenInput(const char* program, const std::string& name);
void CloseInput(std::FILE* file);

// --- Texts ---

// A wide text as UTF-8.
std::string ToUtf8(const std::wstring& text);

// A text from the input as it is echoed: in double quotes, with hidden characters and the
// backslash written as escapes (\t, \r, \n, \0, \\, \x1b, \u{202e}), cut after 32
// characters with a mark that says how many more there were: "The quick brown"…(+38).
std::wstring Echo(const std::wstring& text);

// The same escapes, with neither quotes nor cut: a text of a diagnostic kept on one line.
std::wstring Escape(const std::wstring& text);

// The names of a value type (the library's: "string-free"), of a variable's kind in words
// ("system 101", "stream 1", "phys stream", "user-defined", the kind as Stv::GetStvKind tells
// it) and of a check result in words, made from the library's name ("accepted", "refused: not
// allowed" for "not-allowed").
std::wstring ValueTypeName(Stv::EValueType type);
std::wstring KindName(KRStvStorageVariable* stv);
std::wstring ResultName(Stv::ECheckResult result);

// The library's name of a check result (Stv::GetCheckResultName): "accepted", "unreadable",
// "not-allowed", "no-variable".
std::string ResultKey(Stv::ECheckResult result);

// A table on standard output: columns as wide as their widest cell, two blanks apart, a rule
// under the header.
using Row = std::vector<std::wstring>;
void PrintTable(const Row& header, const std::vector<Row>& rows);

// --- Input lines ---

// One input: the variable it names and its text. The value key under which an accepted value
// is kept is the input's line number.
struct Input {
    std::int32_t line;
    std::int32_t hstv;
    std::wstring text;
};

// What reading the input gave: the inputs, and how many lines could not be read.
struct ReadResult {
    std::vector<Input> inputs;
    std::int32_t unread = 0;
};

// Reads name=value lines, each naming a variable of `stvs` (of several with one name, the one
// with the lowest handle); the value is the rest of the line after the first '=', untrimmed.
// A UTF-8 byte-order mark at the start is skipped. Blank lines and lines starting with '#' are
// skipped quietly; a line without '=' or with an unknown name is reported on standard error
// with its number and skipped. A line that cannot be read (longer than kLineLimit bytes, not
// UTF-8, no memory for it) is reported and counted, and reading goes on with the next line;
// an error of the stream ends the reading (reported after the program's name with `name`).
ReadResult ReadInputs(std::FILE* in, const char* program, const std::string& name,
                      const KRStvStorageVariableContainer& stvs);

// --- Checking ---

// One input checked with one reading of its text (the checkers' CheckText with the display):
// the decision, the value (where the text was readable), its canonical text and its display
// text (only where it was accepted).
struct Checked {
    Input input;
    KRStvStorageVariable* stv = nullptr;
    Stv::ECheckResult result = Stv::eCheckNoVariable;
    KRStvValue value;
    std::wstring canonical;
    std::wstring display;
};

Checked Check(const KRStvStorageVariableContainer& stvs, const Input& input);

// The header of the table of checked inputs, and the row of one: line, variable, kind, value
// type, input, canonical, result, display, with "-" where a text is missing.
Row CheckedHeader();
Row CheckedRow(const Checked& checked);

// The JSON object of one checked input on one line: line, variable, input, canonical (null
// when unreadable), result (ResultKey) and display (null unless accepted).
std::string CheckedJson(const Checked& checked);

}  // namespace TextIo

#endif  // KRSTV_TEXTIO_H_
