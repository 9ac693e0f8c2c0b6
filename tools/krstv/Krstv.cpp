// krstv: the command-line tool of the JSON documents of storage variables.
//
//   krstv validate DEFS.json...     reports the problems of definitions documents
//   krstv validate --definitions DEFS.json VALUES.json...   of values documents
//   krstv check DEFS.json [INPUT]   checks name=value lines against the definitions
//   krstv format DEFS.json          writes the definitions as the writer writes them
//   krstv schema [definitions|values]
//
// Problems are reported as compilers report theirs, FILE:LINE:COLUMN: error: POINTER: message.
// Exit status of validate and format: 0 clean, 1 errors (with --strict also warnings), 2 a file
// that cannot be read or bad usage. Of check, as the example program's: 0 when every input line
// was read, 1 when the definitions or the input cannot be used, 2 when some lines could not be
// read (or bad usage).
#include "KRStv.h"

#include "KRGenOsInfo.h"
#include "KRStvJson.h"
#include "KRStvVersion.h"
#include "KrstvModules.h"
#include "KrstvSchemas.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "DemoIo.h"
#include <CLI/CLI.hpp>

namespace {

constexpr const char* kProgram = "krstv";

// Exit statuses.
constexpr int kClean = 0;
constexpr int kFound = 1;   // problems found; for check: the definitions or the input unusable
constexpr int kCannot = 2;  // a file that cannot be read, bad usage; for check: unread lines

// How a file is named in diagnostics: standard input as "<stdin>".
std::string DisplayName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

// The whole file (or standard input for '-') into *bytes; false, with the reason on standard
// error, when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string* bytes) {
    std::FILE* file = DemoIo::OpenInput(kProgram, path.c_str());
    if (file == nullptr) {
        return false;
    }
    char buf[16 * 1024];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
        bytes->append(buf, n);
    }
    const bool failed = std::ferror(file) != 0;
    DemoIo::CloseInput(file);
    if (failed) {
        std::cerr << kProgram << ": cannot read " << DisplayName(path) << '\n';
    }
    return !failed;
}

// FILE:LINE:COLUMN: error: POINTER: message; the position and the pointer are left out where
// the problem has none. Texts from the document are escaped, so that a problem stays one line.
void Report(const std::string& path, const KRStvJsonProblem& problem) {
    std::string line = DisplayName(path);
    if (problem.m_lLine > 0) {
        line += ':' + std::to_string(problem.m_lLine) + ':' + std::to_string(problem.m_lColumn);
    }
    line += problem.m_eSeverity == Stv::eJsonWarning ? ": warning: " : ": error: ";
    if (!problem.m_strPointer.empty()) {
        line += DemoIo::ToUtf8(DemoIo::Escape(problem.m_strPointer)) + ": ";
    }
    line += DemoIo::ToUtf8(DemoIo::Escape(problem.m_strMessage));
    std::cerr << line << '\n';
}

// What reading one document gave.
enum class ERead { eClean, eWarnings, eErrors, eUnreadable };

// Reads the document at `path` with `read` (bytes, problems) -> no error, and reports its
// problems.
template <typename TRead>
ERead ReadDocument(const std::string& path, TRead read) {
    std::string bytes;
    if (!ReadWhole(path, &bytes)) {
        return ERead::eUnreadable;
    }
    std::vector<KRStvJsonProblem> problems;
    const bool ok = read(bytes, &problems);
    for (const KRStvJsonProblem& problem : problems) {
        Report(path, problem);
    }
    return !ok ? ERead::eErrors : problems.empty() ? ERead::eClean : ERead::eWarnings;
}

// The definitions document at `path` into *stvs (null: only checked).
ERead ReadDefinitions(const std::string& path, KRStvStorageVariableContainer* stvs) {
    return ReadDocument(path, [stvs](const std::string& bytes, auto* problems) {
        return KRStvJsonReader::ReadDefinitions(bytes, stvs, problems);
    });
}

// Definitions documents, or with `definitions` values documents read against those.
int Validate(const std::string& definitions, const std::vector<std::string>& paths, bool strict) {
    KRStvStorageVariableContainer stvs;
    int status = kClean;
    if (!definitions.empty()) {
        const ERead read = ReadDefinitions(definitions, &stvs);
        if (read == ERead::eUnreadable || read == ERead::eErrors) {
            return read == ERead::eUnreadable ? kCannot : kFound;
        }
        status = strict && read == ERead::eWarnings ? kFound : kClean;
    }
    for (const std::string& path : paths) {
        const ERead read =
            definitions.empty()
                ? ReadDefinitions(path, nullptr)
                : ReadDocument(path, [&stvs](const std::string& bytes, auto* problems) {
                      return KRStvJsonReader::ReadValues(
                          bytes, stvs, static_cast<std::vector<KRStvJsonValue>*>(nullptr),
                          problems);
                  });
        if (read == ERead::eUnreadable) {
            status = kCannot;
        } else if ((read == ERead::eErrors || (strict && read == ERead::eWarnings)) &&
                   status == kClean) {
            status = kFound;
        }
    }
    return status;
}

int Format(const std::string& path) {
    KRStvStorageVariableContainer stvs;
    const ERead read = ReadDefinitions(path, &stvs);
    if (read == ERead::eUnreadable || read == ERead::eErrors) {
        return read == ERead::eUnreadable ? kCannot : kFound;
    }
    std::cout << KRStvJsonWriter::WriteDefinitions(stvs);
    return kClean;
}

// A wide text as a JSON string: UTF-8, lone surrogates as \uD800-style escapes, the quote, the
// backslash and the controls below U+0020 escaped.
void AppendJsonString(std::string* out, const std::wstring& text) {
    *out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool pair = sizeof(wchar_t) == 2 && high && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        char buf[8];
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char kShort[] = "btn\0fr";
            if (c >= 0x08 && c <= 0x0D && kShort[c - 0x08] != '\0') {
                *out += '\\';
                *out += kShort[c - 0x08];
            } else {
                std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
                *out += buf;
            }
        } else if (pair) {
            *out += DemoIo::ToUtf8(text.substr(i, 2));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            *out += buf;
        } else {
            *out += DemoIo::ToUtf8(std::wstring(1, text[i]));
        }
    }
    *out += '"';
}

// One input checked: the table's row, or its JSON line.
struct Checked {
    DemoIo::Input input;
    KRStvStorageVariable* stv;
    Stv::ECheckResult result;
    std::wstring canonical;  // only where the text was readable
    std::wstring display;    // only where it was accepted
};

std::string JsonLine(const Checked& c) {
    static const char* const kResults[] = {"accepted", "unreadable", "not-allowed", "no-variable"};
    std::string line = "{\"line\": " + std::to_string(c.input.line) + ", \"variable\": ";
    AppendJsonString(&line, c.stv->GetName());
    line += ", \"input\": ";
    AppendJsonString(&line, c.input.text);
    line += ", \"canonical\": ";
    if (c.result == Stv::eCheckUnreadable) {
        line += "null";
    } else {
        AppendJsonString(&line, c.canonical);
    }
    line += ", \"result\": \"";
    line += kResults[c.result >= 0 && c.result <= 3 ? c.result : 3];
    line += "\", \"display\": ";
    if (c.result == Stv::eCheckAccepted) {
        AppendJsonString(&line, c.display);
    } else {
        line += "null";
    }
    return line + '}';
}

DemoIo::Row TableRow(const Checked& c) {
    using DemoIo::Echo;
    return {std::to_wstring(c.input.line),
            c.stv->GetName(),
            DemoIo::KindName(c.stv),
            DemoIo::ValueTypeName(c.stv->GetValueType()),
            Echo(c.input.text),
            c.result == Stv::eCheckUnreadable ? L"-" : Echo(c.canonical),
            DemoIo::ResultName(c.result),
            c.result == Stv::eCheckAccepted ? Echo(c.display) : L"-"};
}

int Check(const std::string& defsPath, const std::string& inputPath, bool json) {
    KRStvStorageVariableContainer stvs;
    const ERead read = ReadDefinitions(defsPath, &stvs);
    if (read == ERead::eUnreadable || read == ERead::eErrors) {
        return kFound;
    }
    std::map<std::wstring, std::int32_t> byName;
    for (const std::int32_t h : stvs.GetStvHandles()) {
        byName.emplace(stvs.GetStv(h)->GetName(), h);
    }
    std::FILE* file = DemoIo::OpenInput(kProgram, inputPath.c_str());
    if (file == nullptr) {
        return kFound;
    }
    DemoIo::ReadResult inputs = DemoIo::ReadInputs(file, kProgram, inputPath.c_str(), byName);
    DemoIo::CloseInput(file);

    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    std::vector<DemoIo::Row> rows;
    std::size_t accepted = 0;
    for (const DemoIo::Input& input : inputs.inputs) {
        try {
            Checked c{input, stvs.GetStv(input.hstv), Stv::eCheckNoVariable, {}, {}};
            KRStvValue value;
            c.result = checkers->CheckText(c.stv, input.text, &value);
            c.canonical = value.GetAsString();
            if (c.result == Stv::eCheckAccepted) {
                c.display = formatters->Format(0, c.stv, value);
                ++accepted;
            }
            if (json) {
                std::cout << JsonLine(c) << '\n';
            } else {
                rows.push_back(TableRow(c));
            }
        } catch (const std::bad_alloc&) {
            std::cerr << "line " << input.line << ": cannot check: out of memory\n";
            ++inputs.unread;
        }
    }
    if (!json) {
        DemoIo::PrintTable({L"line", L"variable", L"kind", L"value type", L"input", L"canonical",
                            L"result", L"display"},
                           rows);
        std::cout << '\n' << accepted << " of " << inputs.inputs.size() << " values accepted.\n";
    }
    if (inputs.unread > 0) {
        std::cerr << kProgram << ": " << inputs.unread << (inputs.unread == 1 ? " line" : " lines")
                  << " could not be read\n";
        return kCannot;
    }
    return kClean;
}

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

int Run(int argc, char** argv) {
    DemoIo::SetUpOutput();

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

    CLI::App* validate =
        app.add_subcommand("validate", "report the problems of definitions documents");
    std::vector<std::string> validatePaths;
    std::string validateDefs;
    bool strict = false;
    validate->add_option("DOCS", validatePaths, "definitions documents ('-': standard input)")
        ->required();
    validate->add_flag("--strict", strict, "fail on warnings too");
    validate
        ->add_option("--definitions", validateDefs,
                     "read the documents as values documents against these definitions")
        ->type_name("DEFS");

    CLI::App* check = app.add_subcommand("check", "check name=value lines against definitions");
    std::string checkDefs;
    std::string checkInput = "-";
    bool json = false;
    check->add_option("DEFS", checkDefs, "the definitions document")->required();
    check->add_option("INPUT", checkInput, "name=value lines ('-', the default: standard input)");
    check->add_flag("--json", json, "one JSON object per input line instead of the table");

    CLI::App* format = app.add_subcommand("format", "write definitions as the writer writes them");
    std::string formatDefs;
    format->add_option("DEFS", formatDefs, "the definitions document")->required();

    CLI::App* schema = app.add_subcommand("schema", "print the JSON Schema of a document kind");
    std::string schemaKind = "definitions";
    schema->add_option("KIND", schemaKind, "definitions (the default) or values")
        ->check(CLI::IsMember({"definitions", "values"}));

    try {
        app.parse(argc, argv);
        unsigned long lcid = 0;
        if (localeOption->count() > 0) {
            if (!ParseLocale(locale, &lcid)) {
                throw CLI::ValidationError("--locale", "not a locale identifier: " + locale);
            }
            KRGenOsInfo::SetDefaultLocale(lcid);
        }
    } catch (const CLI::ParseError& e) {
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

    if (*validate) {
        return Validate(validateDefs, validatePaths, strict);
    }
    if (*check) {
        return Check(checkDefs, checkInput, json);
    }
    if (*format) {
        return Format(formatDefs);
    }
    const std::string_view text =
        schemaKind == "values" ? KrstvSchemas::Values() : KrstvSchemas::Definitions();
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return kClean;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << kProgram << ": out of memory\n";
        return kCannot;
    }
}
