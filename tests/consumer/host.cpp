// Loads the module named on the command line, finds its kind in the factory, unloads it and
// finds the kind gone: the module was really unloaded.
#include <algorithm>
#include <cstdio>

#include <KRStvStorageVariable.h>
#include <KRStvStorageVariablesFactory.h>
#include <dlfcn.h>

namespace {

// Has to equal the kind number that the module registers, 901, or the check after loading fails.
constexpr auto kKind = static_cast<Stv::ETypeSysv>(901);

// Asks the factory afresh on each call, so the same test serves before loading, after loading and
// after unloading.
bool Registered() {
    const auto ids = KRStvStorageVariablesFactory::GetAllIdentifiers();
    return std::find(ids.begin(), ids.end(), kKind) != ids.end();
}

int Fail(const char* what) {
    std::printf("module host: FAILED: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return Fail("usage: krstv_module_host MODULE");
    }
    if (Registered()) {
        return Fail("kind registered before loading");
    }
    // The module's static registrar is constructed inside this call; RTLD_NOW makes an unresolved
    // symbol fail here, not at a later call.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::printf("%s\n", dlerror());
        return Fail("cannot load the module");
    }
    if (!Registered()) {
        return Fail("kind not registered after loading");
    }
    KRStvSystemVariable* sysv = KRStvStorageVariablesFactory::CreateSystemVariable(kKind);
    if (sysv == nullptr) {
        return Fail("kind not created");
    }
    // Deleted before dlclose, so that the object does not outlive the module that registered its
    // kind.
    delete sysv;
    if (dlclose(module) != 0) {
        return Fail("dlclose");
    }
    // A zero from dlclose does not prove unloading; RTLD_NOLOAD loads nothing and yields null only
    // if the module is gone.
    if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != nullptr) {
        return Fail("module still loaded after dlclose");
    }
    if (Registered()) {
        return Fail("kind still registered after unloading");
    }
    std::printf("module host: ok\n");
    return 0;
}
