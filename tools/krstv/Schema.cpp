// krstv schema: the JSON Schema of a document kind, byte for byte as json/schema/ holds it.
#include "KrstvCommands.h"
#include "KrstvSchemas.h"

#include <iostream>

#include <CLI/CLI.hpp>

namespace Krstv {

CLI::App* SetupSchema(CLI::App& app, SchemaOptions* options) {
    CLI::App* command = app.add_subcommand("schema", "print the JSON Schema of a document kind");
    command->add_option("KIND", options->kind, "definitions (the default) or values")
        ->check(CLI::IsMember({"definitions", "values"}));
    return command;
}

int RunSchema(const SchemaOptions& options) {
    const std::string_view text =
        options.kind == "values" ? KrstvSchemas::Values() : KrstvSchemas::Definitions();
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

}  // namespace Krstv
