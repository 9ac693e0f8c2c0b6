// The process's default locale as an LCID on Windows: the user's default locale or the
// process override.
#include "KRGenOsInfo.h"

#include <atomic>

#include <windows.h>

namespace {

constexpr unsigned long kEnUs = 0x0409;

// 0 while no override is set.
std::atomic<unsigned long> g_ulOverride{0};

}  // namespace

unsigned long KRGenOsInfo::GetDefaultLocale() {
    const unsigned long forced = g_ulOverride.load(std::memory_order_relaxed);
    if (forced != 0) {
        return forced;
    }
    // The invariant locale stands for en-US, as the C and POSIX locales do on Linux.
    const LCID lcid = GetUserDefaultLCID();
    return lcid == 0 || lcid == LOCALE_INVARIANT ? kEnUs : static_cast<unsigned long>(lcid);
}

void KRGenOsInfo::SetDefaultLocale(unsigned long locale) {
    g_ulOverride.store(locale, std::memory_order_relaxed);
}
