// krstv format: definitions documents as the writer writes them, to standard output or, with
// --in-place, over each file (replaced whole by the writer, or left as it was).
#include "KRStv.h"
#include "KRStvJson.h"
#include "KrstvCommands.h"
#include "KrstvCommon.h"

#include <algorithm>
#include <iostream>

#include "TextIo.h"
#include <CLI/CLI.hpp>

namespace Krstv {

namespace {

// The document `name` rewritten in the writer's form; one with an error stays as it is.
int Rewrite(const std::string& name) {
    if (name == "-") {
        std::cerr << kProgram << ": cannot rewrite standard input in place\n";
        return kCannot;
    }
    KRStvStorageVariableContainer stvs;
    std::string old;
    const ERead read = ReadDefinitions(name, &stvs, &old);
    if (read == ERead::eUnreadable || read == ERead::eErrors) {
        return read == ERead::eUnreadable ? kCannot : kFound;
    }
    const std::string text = KRStvJsonWriter::WriteDefinitions(stvs);
    if (old == text) {
        return kClean;  // in the writer's form already: the file is not touched
    }
    if (!KRStvJsonWriter::WriteFile(TextIo::PathOf(name), text)) {
        std::cerr << kProgram << ": cannot write " << name << '\n';
        return kCannot;
    }
    return kClean;
}

}  // namespace

CLI::App* SetupFormat(CLI::App& app, FormatOptions* options) {
    CLI::App* command = app.add_subcommand("format", "write definitions as the writer writes them");
    command->add_option("DEFS", options->documents, "the definitions documents")->required();
    command->add_flag("-i,--in-place", options->inPlace,
                      "rewrite each document in its file instead of writing one to standard "
                      "output");
    return command;
}

int RunFormat(const FormatOptions& options) {
    if (!options.inPlace) {
        if (options.documents.size() != 1) {
            std::cerr << kProgram << ": format: one document, or --in-place for several\n";
            return kCannot;
        }
        KRStvStorageVariableContainer stvs;
        const ERead read = ReadDefinitions(options.documents.front(), &stvs);
        if (read == ERead::eUnreadable || read == ERead::eErrors) {
            return read == ERead::eUnreadable ? kCannot : kFound;
        }
        std::cout << KRStvJsonWriter::WriteDefinitions(stvs);
        return kClean;
    }
    int status = kClean;
    for (const std::string& name : options.documents) {
        const int one = Rewrite(name);
        status = one == kCannot || status == kCannot ? kCannot : std::max(status, one);
    }
    return status;
}

}  // namespace Krstv
