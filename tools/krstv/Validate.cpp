// krstv validate: reports the problems of definitions documents, or of values documents read
// as loading them reads them: into a value container and a key mapping of their own.
#include "KRStv.h"
#include "KRStvJson.h"
#include "KrstvCommands.h"
#include "KrstvCommon.h"

#include <vector>

#include <CLI/CLI.hpp>

namespace Krstv {

namespace {

ERead ReadValues(const std::string& name, const KRStvStorageVariableContainer& stvs) {
    std::string bytes;
    if (!ReadWhole(name, &bytes)) {
        return ERead::eUnreadable;
    }
    // Both live for this one call, so the values of one document have no influence on the next.
    KRStvValueContainer values;
    KRStvKeyMapping mapping;
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadValues(bytes, stvs, &values, &mapping, &problems);
    for (const KRStvJsonProblem& problem : problems) {
        Report(name, problem);
    }
    // A read that succeeded but left problems counts as warnings; Worse decides whether they
    // matter.
    return !ok ? ERead::eErrors : problems.empty() ? ERead::eClean : ERead::eWarnings;
}

}  // namespace

// CLI11 keeps references to the fields of *options and fills them while parsing, so *options has
// to outlive the parse of app.
CLI::App* SetupValidate(CLI::App& app, ValidateOptions* options) {
    CLI::App* command = app.add_subcommand("validate", "report the problems of documents");
    command->add_option("DOCS", options->documents, "the documents ('-': standard input)")
        ->required();
    command->add_flag("--strict", options->strict, "fail on warnings too");
    options->definitionsOption =
        command
            ->add_option("--definitions", options->definitions,
                         "read the documents as values documents against these definitions")
            ->type_name("DEFS");
    return command;
}

int RunValidate(const ValidateOptions& options) {
    KRStvStorageVariableContainer stvs;
    // An option tests true when it was given on the command line, so the choice does not depend on
    // the text in `definitions`.
    const bool values = options.definitionsOption != nullptr && *options.definitionsOption;
    int status = kClean;
    if (values) {
        const ERead read = ReadDefinitions(options.definitions, &stvs);
        // Values cannot be judged without usable definitions, so no values document is opened.
        // Definitions with mere warnings go on, and with --strict they already make the status 1.
        if (read == ERead::eUnreadable || read == ERead::eErrors) {
            return read == ERead::eUnreadable ? kCannot : kFound;
        }
        status = Worse(status, read, options.strict);
    }
    for (const std::string& name : options.documents) {
        // A failure does not stop the loop: documents that are clean, unreadable and erroneous, in
        // that order, are all reported and give 2.
        const ERead read = values ? ReadValues(name, stvs) : ReadDefinitions(name, nullptr);
        status = Worse(status, read, options.strict);
    }
    return status;
}

}  // namespace Krstv
