// Input and output of the example program, shared with the tool krstv: UTF-8 out and in whatever
// the global locale, echoes of input texts that cannot mislead a terminal, tables, the names of
// kinds, value types and check results, and the name=value lines of an input file, each line
// that cannot be read reported on standard error.
#ifndef KRSTV_DEMO_IO_H_
#define KRSTV_DEMO_IO_H_

#include "KRStvValueChecker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace DemoIo {

// The longest line that is read, in bytes without its line end; a longer line is reported and
// skipped, and never held in memory whole.
constexpr std::size_t kLineLimit = 64 * 1024;

// Fixed output whatever the environment says: times in UTC, and SetUpOutput.
void SetUp();

// On Windows, standard output and standard error as bytes: UTF-8 with plain line feeds.
void SetUpOutput();

// A wide text as UTF-8 (a wchar_t holds a code point where it has 32 bits and a UTF-16 code
// unit where it has 16).
std::string ToUtf8(const std::wstring& text);

// A text from the input as it is echoed: in double quotes, with hidden characters and the
// backslash written as escapes (\t, \r, \n, \0, \\, \x1b, \u{202e}), cut after 32
// characters with a mark that says how many more there were: "The quick brown"…(+38).
std::wstring Echo(const std::wstring& text);

// The same escapes, with neither quotes nor cut: a text of a diagnostic kept on one line.
std::wstring Escape(const std::wstring& text);

// The names of a value type ("string-free"), of a variable's kind ("system 101", "stream 1",
// "phys stream", "user-defined", told by the visitor of typed views) and of a check result
// ("accepted", "refused: not allowed").
std::wstring ValueTypeName(Stv::EValueType type);
std::wstring KindName(KRStvStorageVariable* stv);
std::wstring ResultName(Stv::ECheckResult result);

// A table on standard output: columns as wide as their widest cell, two blanks apart, a rule
// under the header.
using Row = std::vector<std::wstring>;
void PrintTable(const Row& header, const std::vector<Row>& rows);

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

// Opens the input named on the command line ('-': standard input, read as bytes). Null, with
// the system's reason on standard error after the program's name, when it cannot be opened;
// CloseInput closes it again.
std::FILE* OpenInput(const char* program, const char* path);
void CloseInput(std::FILE* file);

// Reads name=value lines; the value is the rest of the line after the first '=', untrimmed.
// A UTF-8 byte-order mark at the start is skipped. Blank lines and lines starting with '#' are
// skipped quietly; a line without '=' or with an unknown name is reported on standard error
// with its number and skipped. A line that cannot be read (longer than kLineLimit bytes, not
// UTF-8, no memory for it) is reported and counted, and reading goes on with the next line;
// an error of the stream ends the reading (reported after the program's name).
ReadResult ReadInputs(std::FILE* in, const char* program, const char* path,
                      const std::map<std::wstring, std::int32_t>& byName);

}  // namespace DemoIo

#endif  // KRSTV_DEMO_IO_H_
