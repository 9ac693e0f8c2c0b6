// The process-wide cache of locale data records, the same on every platform: an identifier is
// resolved to a locale name, and each name's record is built once.
#include "KRGenLocaleData.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace Gen::detail {

namespace {

// Identifier-to-record shortcuts kept at most; beyond that an identifier is resolved to its
// locale name on every lookup, so that no stream of distinct identifiers grows the cache
// without bound (records themselves are bounded by the platform's table of locale names).
constexpr std::size_t kMaxLcidEntries = 4096;

struct Cache {
    std::mutex mtx;
    std::unordered_map<unsigned long, const LocaleData*> mapByLcid;
    std::map<LocaleName, std::unique_ptr<const LocaleData>> mapByName;
};

// Never destroyed: formatters keep pointers to records and may run during the teardown of
// other statics.
Cache& TheCache() {
    alignas(Cache) static unsigned char s_storage[sizeof(Cache)];
    static Cache* const s_pCache = ::new (static_cast<void*>(s_storage)) Cache();
    return *s_pCache;
}

const LocaleData& LookUpLocaleData(unsigned long locale) {
    Cache& cache = TheCache();
    {
        std::lock_guard<std::mutex> lock(cache.mtx);
        const auto it = cache.mapByLcid.find(locale);
        if (it != cache.mapByLcid.end()) {
            return *it->second;
        }
    }
    const LocaleName name = ResolveLocaleName(locale);
    std::unique_lock<std::mutex> lock(cache.mtx);
    auto it = cache.mapByName.find(name);
    if (it == cache.mapByName.end()) {
        // The platform is asked outside the lock; when two threads race for one locale, the
        // first record stored wins and the other is dropped.
        lock.unlock();
        std::unique_ptr<const LocaleData> pNew = BuildLocaleData(name);
        lock.lock();
        it = cache.mapByName.try_emplace(name, std::move(pNew)).first;
    }
    const LocaleData* pData = it->second.get();
    if (cache.mapByLcid.size() < kMaxLcidEntries) {
        cache.mapByLcid.emplace(locale, pData);
    }
    return *pData;
}

}  // namespace

const LocaleData& GetLocaleData(unsigned long locale) {
    // Records never change nor go away, so each thread may keep its last answer without the
    // lock; formatters are set up once per formatted value in hot paths.
    thread_local unsigned long t_ulLocale = 0;
    thread_local const LocaleData* t_pData = nullptr;
    if (t_pData != nullptr && t_ulLocale == locale) {
        return *t_pData;
    }
    const LocaleData& data = LookUpLocaleData(locale);
    t_ulLocale = locale;
    t_pData = &data;
    return data;
}

}  // namespace Gen::detail
