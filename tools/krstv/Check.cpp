// krstv check: name=value lines checked against the variables of a definitions document, as
// the example program checks its input, as a table or as JSON lines.
#include "KRStv.h"
#include "KrstvCommands.h"
#include "KrstvCommon.h"

#include <iostream>
#include <new>
#include <vector>

#include "TextIo.h"
#include <CLI/CLI.hpp>

namespace Krstv {

// CLI11 keeps references to the bound fields and fills them during parsing, after this function
// has returned. The options object must therefore outlive the parse.
CLI::App* SetupCheck(CLI::App& app, CheckOptions* options) {
    CLI::App* command = app.add_subcommand("check", "check name=value lines against definitions");
    command->add_option("DEFS", options->definitions, "the definitions document")->required();
    // A name without dashes makes a positional argument, and this one may be left out.
    command->add_option("INPUT", options->input,
                        "name=value lines ('-', the default: standard input)");
    command->add_flag("--json", options->json,
                      "one JSON object per input line instead of the table");
    return command;
}

// Definitions are loaded first, since reading the input needs them; the input is then read
// completely before any value is checked.
int RunCheck(const CheckOptions& options) {
    KRStvStorageVariableContainer stvs;
    const ERead read = ReadDefinitions(options.definitions, &stvs);
    if (read == ERead::eUnreadable || read == ERead::eErrors) {
        return kFound;
    }
    std::FILE* file = TextIo::OpenInput(kProgram, options.input);
    if (file == nullptr) {
        return kFound;
    }
    TextIo::ReadResult inputs =
        TextIo::ReadInputs(file, kProgram, DisplayName(options.input), stvs);
    // The lines are held in memory by now, so the file is not needed for the checks.
    TextIo::CloseInput(file);

    std::vector<TextIo::Row> rows;
    std::size_t accepted = 0;
    for (const TextIo::Input& input : inputs.inputs) {
        // Running out of memory is caught per line, so one costly value does not end the run.
        try {
            const TextIo::Checked checked = TextIo::Check(stvs, input);
            accepted += checked.result == Stv::eCheckAccepted ? 1 : 0;
            // JSON objects go out one by one, while table rows are collected because PrintTable
            // takes them all at once.
            if (options.json) {
                std::cout << TextIo::CheckedJson(checked) << '\n';
            } else {
                rows.push_back(TextIo::CheckedRow(checked));
            }
        } catch (const std::bad_alloc&) {
            std::cerr << "line " << input.line << ": cannot check: out of memory\n";
            // Counted with the unread lines, so it also appears in the closing message.
            ++inputs.unread;
        }
    }
    if (!options.json) {
        TextIo::PrintTable(TextIo::CheckedHeader(), rows);
        std::cout << '\n' << accepted << " of " << inputs.inputs.size() << " values accepted.\n";
    }
    if (inputs.unread > 0) {
        std::cerr << kProgram << ": " << inputs.unread << (inputs.unread == 1 ? " line" : " lines")
                  << " could not be read\n";
        return kCannot;
    }
    return kClean;
}

}  // namespace Krstv
