// The process's default locale as an LCID: the override when one is set, else the locale that
// the environment names for time formatting, read once.
#include "KRGenOsInfo.h"

#include <unicode/uloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned long kEnUs = 0x0409;

// 0 while no override is set.
std::atomic<unsigned long> g_ulOverride{0};

// The environment's locale name for time formatting: the first of LC_ALL, LC_TIME and LANG
// that is set and not empty (the order in which POSIX resolves LC_TIME), or "" for none.
std::string EnvironmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return std::string();
}

// The LCID of a POSIX locale name ("de_DE.UTF-8@euro"): ICU canonicalises it (dropping the
// code set, turning the modifier into a variant) and maps it to an identifier. The C and POSIX
// locales, the empty name and names without an LCID count as en-US.
unsigned long LcidOfPosixLocale(const char* name) {
    const std::size_t language = std::strcspn(name, ".@");
    if (language == 0 || (language == 1 && name[0] == 'C') ||
        (language == 5 && std::strncmp(name, "POSIX", 5) == 0)) {
        return kEnUs;
    }
    char canonical[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(name, canonical, sizeof canonical, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
        return kEnUs;
    }
    // ICU's own name of the C locale, should a name canonicalise to it.
    if (std::strncmp(canonical, "en_US_POSIX", 11) == 0) {
        return kEnUs;
    }
    const uint32_t lcid = uloc_getLCID(canonical);
    return lcid == 0 ? kEnUs : lcid;
}

}  // namespace

unsigned long KRGenOsInfo::GetDefaultLocale() {
    const unsigned long forced = g_ulOverride.load(std::memory_order_relaxed);
    if (forced != 0) {
        return forced;
    }
    // Read once: getenv is not safe against a setenv on another thread, so the environment
    // is looked at only on the first call (a guarded initialisation), never afterwards.
    static const unsigned long s_ulEnvironment = LcidOfPosixLocale(EnvironmentLocaleName().c_str());
    return s_ulEnvironment;
}

void KRGenOsInfo::SetDefaultLocale(unsigned long locale) {
    g_ulOverride.store(locale, std::memory_order_relaxed);
}
