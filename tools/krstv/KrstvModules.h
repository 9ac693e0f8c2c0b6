// Modules loaded by their path for the tool krstv: shared libraries built with krstv_add_module,
// whose static registrars register their system variable kinds as they are loaded.
#ifndef KRSTV_TOOL_MODULES_H_
#define KRSTV_TOOL_MODULES_H_

#include <string>

namespace KrstvModules {

// Loads the module at `path`, UTF-8 as TextIo::Arguments gives it (dlopen; LoadLibraryW on
// Windows), for the rest of the process and then calls its optional entry point
// KRStvModuleStoreTexts, which stores the texts that name its system variables. False, with the
// system's reason in *error, when it cannot be loaded.
bool Load(const std::string& path, std::string* error);

}  // namespace KrstvModules

#endif  // KRSTV_TOOL_MODULES_H_
