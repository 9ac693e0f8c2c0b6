// krstv: the command-line tool of the JSON documents of storage variables.
//
//   krstv validate DEFS.json...     reports the problems of definitions documents
//   krstv validate --definitions DEFS.json VALUES.json...   of values documents
//   krstv check DEFS.json [INPUT]   checks name=value lines against the definitions
//   krstv format DEFS.json          writes the definitions as the writer writes them
//   krstv format --in-place DEFS.json...   rewrites them in their files
//   krstv schema [definitions|values]
//
// Problems are reported as compilers report theirs, FILE:LINE:COLUMN: error: POINTER: message.
// Exit status of validate and format: 0 clean, 1 errors (with --strict also warnings), 2 a file
// that cannot be read or bad usage. Of check, as the example program's: 0 when every input line
// was read, 1 when the definitions or the input cannot be used, 2 when some lines could not be
// read (or bad usage).
#include "KRGenOsInfo.h"
#include "KRStvVersion.h"
#include "KrstvCommands.h"
#include "KrstvCommon.h"
#include "KrstvModules.h"

#include <cstdint>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "TextIo.h"
#include <CLI/CLI.hpp>

namespace {

using namespace Krstv;

// A locale identifier as hexadecimal ("0x0407") or decimal ("1031") digits, within 32 bits.
bool ParseLocale(const std::string& text, unsigned long* lcid) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (d < 0 || value > 0xFFFFFFFFu) {
            return false;
        }
    }
    *lcid = static_cast<unsigned long>(value);
    return !digits.empty();
}

// The names of the commands of `app`, for a message: "validate, check, format, schema".
std::string CommandNames(const CLI::App& app) {
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return names;
}

int Run(const std::vector<std::string>& args) {
    TextIo::SetUpOutput();

    CLI::App app{
        "Validates the JSON documents of storage variables, checks values against "
        "their definitions and prints the documents' schemas.",
        kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + KRSTV_VERSION);
    app.require_subcommand(1);
    app.fallthrough();
    // Options start with '-' everywhere: on Windows "/path" is an argument, not an option.
    app.allow_windows_style_options(false);
    std::string locale;
    std::vector<std::string> modules;
    CLI::Option* localeOption =
        app.add_option(
               "--locale", locale,
               "default locale as a locale identifier (LCID), hexadecimal (0x0407) or decimal")
            ->type_name("LCID")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--module", modules,
                   "load a module that contributes system variable kinds (repeatable)")
        ->type_name("PATH")
        ->expected(1)
        ->take_all();

    ValidateOptions validate;
    CheckOptions check;
    FormatOptions format;
    SchemaOptions schema;
    const CLI::App* validateCommand = SetupValidate(app, &validate);
    const CLI::App* checkCommand = SetupCheck(app, &check);
    const CLI::App* formatCommand = SetupFormat(app, &format);
    SetupSchema(app, &schema);

    // CLI11 reads argv's layout; the texts are the UTF-8 arguments.
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        unsigned long lcid = 0;
        if (localeOption->count() > 0) {
            if (!ParseLocale(locale, &lcid)) {
                throw CLI::ValidationError("--locale", "not a locale identifier: " + locale);
            }
            KRGenOsInfo::SetDefaultLocale(lcid);
        }
    } catch (const CLI::ParseError& e) {
        // A first argument that names no command is named, with the commands there are.
        const std::vector<std::string> rest = app.remaining();
        if (app.get_subcommands().empty() && !rest.empty() && e.get_exit_code() != 0) {
            if (rest.front().rfind('-', 0) == 0) {
                std::cerr << kProgram << ": unknown option '" << rest.front() << "'\n";
            } else {
                std::cerr << kProgram << ": '" << rest.front()
                          << "' is not a command; the commands are " << CommandNames(app) << '\n';
            }
            std::cerr << "Run with --help for more information.\n";
            return kCannot;
        }
        return app.exit(e) == 0 ? kClean : kCannot;
    }

    // The kinds of the modules are registered and named before any document is read.
    for (const std::string& path : modules) {
        std::string error;
        if (!KrstvModules::Load(path, &error)) {
            std::cerr << kProgram << ": cannot load module " << path << ": " << error << '\n';
            return kCannot;
        }
    }

    if (*validateCommand) {
        return RunValidate(validate);
    }
    if (*checkCommand) {
        return RunCheck(check);
    }
    if (*formatCommand) {
        return RunFormat(format);
    }
    return RunSchema(schema);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(TextIo::Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::cerr << kProgram << ": out of memory\n";
        return kCannot;
    }
}
