// The commands of the tool krstv, one file each: the options a command takes, the setup that
// adds the command and its options to the command line, and the run that gives the exit
// status. main parses, loads the modules, then runs the command that was given.
#ifndef KRSTV_TOOL_COMMANDS_H_
#define KRSTV_TOOL_COMMANDS_H_

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace Krstv {

// krstv validate [--strict] [--definitions DEFS] DOCS...
struct ValidateOptions {
    std::vector<std::string> documents;
    std::string definitions;  // with it, the documents are values documents read against it
    CLI::Option* definitionsOption = nullptr;
    bool strict = false;
};
CLI::App* SetupValidate(CLI::App& app, ValidateOptions* options);
int RunValidate(const ValidateOptions& options);

// krstv check [--json] DEFS [INPUT]
struct CheckOptions {
    std::string definitions;
    std::string input = "-";
    bool json = false;
};
CLI::App* SetupCheck(CLI::App& app, CheckOptions* options);
int RunCheck(const CheckOptions& options);

// krstv format DEFS, or krstv format --in-place DEFS...
struct FormatOptions {
    std::vector<std::string> documents;
    bool inPlace = false;
};
CLI::App* SetupFormat(CLI::App& app, FormatOptions* options);
int RunFormat(const FormatOptions& options);

// krstv schema [definitions|values]
struct SchemaOptions {
    std::string kind = "definitions";
};
CLI::App* SetupSchema(CLI::App& app, SchemaOptions* options);
int RunSchema(const SchemaOptions& options);

}  // namespace Krstv

#endif  // KRSTV_TOOL_COMMANDS_H_
