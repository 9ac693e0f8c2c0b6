#include "KrstvModules.h"

#include "TextIo.h"

#if defined(_WIN32)
#include <filesystem>
#include <system_error>

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace KrstvModules {

namespace {

// The entry point by which a module stores its texts (see examples/module/KRStvDemoModule.h).
constexpr const char* kStoreTexts = "KRStvModuleStoreTexts";
using StoreTexts = void (*)();

}  // namespace

#if defined(_WIN32)

bool Load(const std::string& path, std::string* error) {
    // As an absolute path: a bare name is a file in the working directory, never one that the
    // loader's search (the program's folder, the system's) would find.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(TextIo::PathOf(path), ec);
    // Never freed: the registered kinds stay for the process's lifetime.
    HMODULE module = ec ? nullptr : LoadLibraryW(file.c_str());
    if (module == nullptr) {
        const DWORD code = GetLastError();
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        *error = text != nullptr ? TextIo::ToUtf8(text) : "error " + std::to_string(code);
        LocalFree(text);
        while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) {
            error->pop_back();
        }
        return false;
    }
    if (FARPROC entry = GetProcAddress(module, kStoreTexts); entry != nullptr) {
        reinterpret_cast<StoreTexts>(reinterpret_cast<void*>(entry))();
    }
    return true;
}

#else

bool Load(const std::string& path, std::string* error) {
    // A bare name is a file in the working directory, never one from the loader's search path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // Never closed: the registered kinds stay for the process's lifetime.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "cannot be loaded";
        return false;
    }
    if (void* entry = dlsym(module, kStoreTexts); entry != nullptr) {
        reinterpret_cast<StoreTexts>(entry)();
    }
    return true;
}

#endif

}  // namespace KrstvModules
