// What the commands of the tool krstv share: exit statuses, reading a document named on the
// command line, and its problems reported as compilers report theirs.
#ifndef KRSTV_TOOL_COMMON_H_
#define KRSTV_TOOL_COMMON_H_

#include <string>

class KRStvStorageVariableContainer;
struct KRStvJsonProblem;

namespace Krstv {

constexpr const char* kProgram = "krstv";

// Exit statuses.
constexpr int kClean = 0;
constexpr int kFound = 1;   // problems found; for check: the definitions or the input unusable
constexpr int kCannot = 2;  // a file that cannot be read, bad usage; for check: unread lines

// How a file is named in diagnostics: as given on the command line, standard input as
// "<stdin>".
std::string DisplayName(const std::string& name);

// The whole file (standard input for '-') into *bytes; false, with the reason on standard
// error, when it cannot be opened or read.
bool ReadWhole(const std::string& name, std::string* bytes);

// FILE:LINE:COLUMN: error: POINTER: message on standard error; a problem of the whole document
// is placed at 1:1, and the pointer is left out where the problem has none. Texts from the
// document are escaped, so that a problem stays one line.
void Report(const std::string& name, const KRStvJsonProblem& problem);

// What reading one document gave.
enum class ERead { eClean, eWarnings, eErrors, eUnreadable };

// Reads the definitions document `name` into *stvs (null: only checked) and reports its
// problems; its bytes into *bytes where that is not null.
ERead ReadDefinitions(const std::string& name, KRStvStorageVariableContainer* stvs,
                      std::string* bytes = nullptr);

// The exit status of validate and format after one more document: a file that cannot be read
// outweighs problems; with `strict` warnings count as errors.
int Worse(int status, ERead read, bool strict);

}  // namespace Krstv

#endif  // KRSTV_TOOL_COMMON_H_
