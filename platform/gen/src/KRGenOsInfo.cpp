// The process's default locale as an LCID, from ICU's default locale or the process override.
#include "KRGenOsInfo.h"

#include <unicode/uloc.h>

#include <atomic>
#include <cstring>

namespace {

constexpr unsigned long kEnUs = 0x0409;

// 0 while no override is set.
std::atomic<unsigned long> g_ulOverride{0};

// The last default locale name this thread looked up, so that repeated calls skip ICU's
// identifier mapping; compared by content, as ICU may reuse the storage of its name.
struct LookupCache {
    char name[ULOC_FULLNAME_CAPACITY];
    unsigned long lcid;
};
thread_local LookupCache t_cache{};

unsigned long LcidOf(const char* name) {
    // ICU names the C and POSIX locales en_US_POSIX (LCID 0x007f, the invariant locale);
    // they stand for en-US here, as does any name that ICU cannot map.
    if (std::strncmp(name, "en_US_POSIX", 11) == 0) {
        return kEnUs;
    }
    const uint32_t lcid = uloc_getLCID(name);
    return lcid == 0 ? kEnUs : lcid;
}

}  // namespace

unsigned long KRGenOsInfo::GetDefaultLocale() {
    const unsigned long forced = g_ulOverride.load(std::memory_order_relaxed);
    if (forced != 0) {
        return forced;
    }
    const char* name = uloc_getDefault();
    if (name == nullptr) {
        return kEnUs;
    }
    if (t_cache.lcid != 0 && std::strcmp(t_cache.name, name) == 0) {
        return t_cache.lcid;
    }
    const unsigned long lcid = LcidOf(name);
    if (std::strlen(name) < sizeof t_cache.name) {
        std::strcpy(t_cache.name, name);
        t_cache.lcid = lcid;
    }
    return lcid;
}

void KRGenOsInfo::SetDefaultLocale(unsigned long locale) {
    g_ulOverride.store(locale, std::memory_order_relaxed);
}
