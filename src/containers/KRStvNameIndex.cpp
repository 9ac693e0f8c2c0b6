#include "containers/KRStvNameIndex.h"

#include "KRStvStorageVariable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Stv::detail {

std::pair<NameIndex::ByName::iterator, bool> NameIndex::Reserve(const std::wstring& name) {
    auto result = m_byName.try_emplace(name);
    try {
        result.first->second.reserve(result.first->second.size() + 1);
    } catch (...) {
        if (result.second) {
            m_byName.erase(result.first);
        }
        throw;
    }
    return result;
}

void NameIndex::Put(ByName::iterator pos, std::int32_t h, KRStvStorageVariable* pStv) noexcept {
    std::vector<Entry>& entries = pos->second;
    const auto at = std::lower_bound(entries.begin(), entries.end(), h,
                                     [](const Entry& e, std::int32_t x) { return e.m_h < x; });
    entries.insert(at, Entry{h, pStv});  // within the capacity reserved: moves, allocates nothing
}

void NameIndex::Take(const std::wstring* pName, std::int32_t h) noexcept {
    const auto pos = m_byName.find(*pName);
    if (pos == m_byName.end()) {
        return;
    }
    std::vector<Entry>& entries = pos->second;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [h](const Entry& e) { return e.m_h == h; }),
        entries.end());
    if (entries.empty()) {
        m_byName.erase(pos);
    }
}

void NameIndex::Insert(std::int32_t h, KRStvStorageVariable* pStv) {
    const auto [pos, isNew] = Reserve(pStv->GetName());
    try {
        m_nameOf.emplace(h, &pos->first);
    } catch (...) {
        if (isNew) {
            m_byName.erase(pos);
        }
        throw;
    }
    Put(pos, h, pStv);
}

void NameIndex::Replace(std::int32_t h, KRStvStorageVariable* pStv) {
    const auto known = m_nameOf.find(h);
    if (known == m_nameOf.end()) {
        Insert(h, pStv);
        return;
    }
    const std::wstring& name = pStv->GetName();
    if (*known->second != name) {
        const auto pos = Reserve(name).first;
        Take(known->second, h);
        known->second = &pos->first;
        Put(pos, h, pStv);
        return;
    }
    for (Entry& entry : m_byName.find(name)->second) {
        if (entry.m_h == h) {
            entry.m_pStv = pStv;
        }
    }
}

void NameIndex::Erase(std::int32_t h) noexcept {
    const auto known = m_nameOf.find(h);
    if (known != m_nameOf.end()) {
        Take(known->second, h);
        m_nameOf.erase(known);
    }
}

void NameIndex::Clear() noexcept {
    m_nameOf.clear();
    m_byName.clear();
}

std::vector<std::int32_t> NameIndex::Find(const std::wstring& name) const {
    std::vector<std::int32_t> handles;
    const auto pos = m_byName.find(name);
    if (pos == m_byName.end()) {
        return handles;
    }
    handles.reserve(pos->second.size());
    for (const Entry& entry : pos->second) {
        // A variable renamed since it was indexed no longer answers to this name.
        if (entry.m_pStv->GetName() == name) {
            handles.push_back(entry.m_h);
        }
    }
    return handles;
}

namespace {

// The registry: the indices in chains by owner address, each chain with its own lock, so that
// containers on different threads seldom meet. Constant-initialised with nothing to destroy, so
// that a container built or destroyed during static construction or destruction still finds
// it; it allocates nothing but the indices themselves.
struct Registered {
    const KRStvStorageVariableContainer* m_pOwner;
    Registered* m_pNext;
    NameIndex m_index;
};

// A lock of a few instructions that needs no construction and no destruction on any platform
// (a std::mutex needs both where threads are not POSIX ones); a chain is held for a short walk.
class ChainLock {
public:
    void lock() noexcept {
        while (m_bLocked.exchange(true, std::memory_order_acquire)) {
            while (m_bLocked.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() noexcept { m_bLocked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_bLocked{false};
};

struct Chain {
    ChainLock m_lock;
    Registered* m_pHead = nullptr;
};

constexpr std::size_t kChains = 256;

// Nothing to destroy: a container destroyed late still finds its chain.
static_assert(std::is_trivially_destructible_v<Chain>);
constinit std::array<Chain, kChains> g_chains;

Chain& ChainOf(const KRStvStorageVariableContainer* pOwner) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(pOwner);
    // Objects lie at least 8 bytes apart: mix the higher bits down.
    const std::uintptr_t mixed = (address >> 4) ^ (address >> 12) ^ (address >> 20);
    return g_chains[mixed % kChains];
}

}  // namespace

NameIndex& RegisterNameIndex(const KRStvStorageVariableContainer* pOwner) {
    auto entry = std::make_unique<Registered>(Registered{pOwner, nullptr, NameIndex()});
    Chain& chain = ChainOf(pOwner);
    const std::lock_guard<ChainLock> lock(chain.m_lock);
    entry->m_pNext = chain.m_pHead;
    chain.m_pHead = entry.get();
    return entry.release()->m_index;
}

void UnregisterNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept {
    Chain& chain = ChainOf(pOwner);
    Registered* found = nullptr;
    {
        const std::lock_guard<ChainLock> lock(chain.m_lock);
        for (Registered** link = &chain.m_pHead; *link != nullptr; link = &(*link)->m_pNext) {
            if ((*link)->m_pOwner == pOwner) {
                found = *link;
                *link = found->m_pNext;
                break;
            }
        }
    }
    delete found;
}

NameIndex& NameIndexOf(const KRStvStorageVariableContainer* pOwner) noexcept {
    Chain& chain = ChainOf(pOwner);
    const std::lock_guard<ChainLock> lock(chain.m_lock);
    Registered* entry = chain.m_pHead;
    while (entry->m_pOwner != pOwner) {  // registered by the owner's constructor
        entry = entry->m_pNext;
    }
    return entry->m_index;
}

}  // namespace Stv::detail
