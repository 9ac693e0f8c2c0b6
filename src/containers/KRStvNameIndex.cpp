#include "containers/KRStvNameIndex.h"

#include "KRStvStorageVariable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Stv::detail {

namespace {

constexpr std::uint32_t kGolden = 0x9E3779B9u;  // 2^32 / golden ratio: spreads keys over slots
constexpr std::size_t kMinCapacity = 16;

}  // namespace

std::uint32_t NameIndex::HashOf(const std::wstring& name) noexcept {
    const std::uint64_t full = std::hash<std::wstring>{}(name);
    const auto folded = static_cast<std::uint32_t>(full ^ (full >> 32));
    return folded != 0 ? folded : 1;  // 0 marks a free slot
}

std::size_t NameIndex::HomeOf(std::uint32_t hash) const noexcept {
    return static_cast<std::uint32_t>(hash * kGolden) >> m_shift;
}

std::size_t NameIndex::HomeOfHandle(std::int32_t h) const noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(h) * kGolden) >> m_shift;
}

std::size_t NameIndex::SlotOfHandle(std::int32_t h) const noexcept {
    const std::size_t capacity = m_byHandle.size();
    if (capacity == 0) {
        return 0;
    }
    const std::size_t mask = capacity - 1;
    for (std::size_t i = HomeOfHandle(h); m_byHandle[i].m_hash != 0; i = (i + 1) & mask) {
        if (m_byHandle[i].m_h == h) {
            return i;
        }
    }
    return capacity;
}

std::size_t NameIndex::SlotOfEntry(std::uint32_t hash, std::int32_t h) const noexcept {
    const std::size_t mask = m_byName.size() - 1;
    for (std::size_t i = HomeOf(hash); m_byName[i].m_hash != 0; i = (i + 1) & mask) {
        if (m_byName[i].m_h == h && m_byName[i].m_hash == hash) {
            return i;
        }
    }
    return m_byName.size();  // never, while both tables agree; no endless walk should they not
}

void NameIndex::PutEntry(const Entry& entry) noexcept {
    const std::size_t mask = m_byName.size() - 1;
    std::size_t i = HomeOf(entry.m_hash);
    while (m_byName[i].m_hash != 0) {
        i = (i + 1) & mask;
    }
    m_byName[i] = entry;
}

void NameIndex::PutHandle(const HandleEntry& entry) noexcept {
    const std::size_t mask = m_byHandle.size() - 1;
    std::size_t i = HomeOfHandle(entry.m_h);
    while (m_byHandle[i].m_hash != 0) {
        i = (i + 1) & mask;
    }
    m_byHandle[i] = entry;
}

// Backward shift: each later entry of the run that may sit in the freed slot (its home lies at
// or before it, cyclically) moves there, so that no probe meets a gap before its key.
void NameIndex::TakeEntry(std::size_t slot) noexcept {
    const std::size_t mask = m_byName.size() - 1;
    m_byName[slot].m_hash = 0;
    for (std::size_t j = (slot + 1) & mask; m_byName[j].m_hash != 0; j = (j + 1) & mask) {
        const std::size_t home = HomeOf(m_byName[j].m_hash);
        if (((j - home) & mask) >= ((j - slot) & mask)) {
            m_byName[slot] = m_byName[j];
            m_byName[j].m_hash = 0;
            slot = j;
        }
    }
}

void NameIndex::TakeHandle(std::size_t slot) noexcept {
    const std::size_t mask = m_byHandle.size() - 1;
    m_byHandle[slot].m_hash = 0;
    for (std::size_t j = (slot + 1) & mask; m_byHandle[j].m_hash != 0; j = (j + 1) & mask) {
        const std::size_t home = HomeOfHandle(m_byHandle[j].m_h);
        if (((j - home) & mask) >= ((j - slot) & mask)) {
            m_byHandle[slot] = m_byHandle[j];
            m_byHandle[j].m_hash = 0;
            slot = j;
        }
    }
}

void NameIndex::Grow(std::size_t n) {
    const std::size_t capacity = m_byName.size();
    if (capacity != 0 && n <= capacity / 2) {
        return;
    }
    std::size_t grown = std::max(kMinCapacity, capacity);
    unsigned bits = 0;
    while (grown < 2 * n) {
        grown *= 2;
    }
    for (std::size_t c = grown; c > 1; c /= 2) {
        ++bits;
    }
    std::vector<Entry> byName(grown, Entry{0, 0, nullptr});
    std::vector<HandleEntry> byHandle(grown, HandleEntry{0, 0});
    // Committed from here on without throwing.
    byName.swap(m_byName);
    byHandle.swap(m_byHandle);
    m_shift = 32 - bits;
    for (const Entry& entry : byName) {
        if (entry.m_hash != 0) {
            PutEntry(entry);
        }
    }
    for (const HandleEntry& entry : byHandle) {
        if (entry.m_hash != 0) {
            PutHandle(entry);
        }
    }
}

void NameIndex::Reserve(std::size_t n) {
    Grow(n);
}

void NameIndex::Insert(std::int32_t h, KRStvStorageVariable* pStv) {
    const std::uint32_t hash = HashOf(pStv->GetName());
    Grow(m_size + 1);
    PutEntry(Entry{hash, h, pStv});
    PutHandle(HandleEntry{h, hash});
    ++m_size;
}

void NameIndex::Replace(std::int32_t h, KRStvStorageVariable* pStv) {
    const std::size_t slot = SlotOfHandle(h);
    if (slot == m_byHandle.size()) {
        Insert(h, pStv);
        return;
    }
    const std::uint32_t indexed = m_byHandle[slot].m_hash;
    const std::uint32_t hash = HashOf(pStv->GetName());
    const std::size_t at = SlotOfEntry(indexed, h);
    if (at == m_byName.size()) {
        return;
    }
    if (hash == indexed) {
        m_byName[at].m_pStv = pStv;
        return;
    }
    TakeEntry(at);
    PutEntry(Entry{hash, h, pStv});  // into the slot just freed, or one as good
    m_byHandle[slot].m_hash = hash;
}

void NameIndex::Erase(std::int32_t h) noexcept {
    const std::size_t slot = SlotOfHandle(h);
    if (slot == m_byHandle.size()) {
        return;
    }
    const std::size_t at = SlotOfEntry(m_byHandle[slot].m_hash, h);
    if (at != m_byName.size()) {
        TakeEntry(at);
    }
    TakeHandle(slot);
    --m_size;
}

void NameIndex::Clear() noexcept {
    if (m_size != 0) {
        std::fill(m_byName.begin(), m_byName.end(), Entry{0, 0, nullptr});
        std::fill(m_byHandle.begin(), m_byHandle.end(), HandleEntry{0, 0});
        m_size = 0;
    }
}

std::vector<std::int32_t> NameIndex::Find(const std::wstring& name) const {
    std::vector<std::int32_t> handles;
    if (m_size == 0) {
        return handles;
    }
    const std::uint32_t hash = HashOf(name);
    const std::size_t mask = m_byName.size() - 1;
    for (std::size_t i = HomeOf(hash); m_byName[i].m_hash != 0; i = (i + 1) & mask) {
        // A variable renamed since it was indexed no longer answers to this name.
        if (m_byName[i].m_hash == hash && m_byName[i].m_pStv->GetName() == name) {
            handles.push_back(m_byName[i].m_h);
        }
    }
    if (!std::is_sorted(handles.begin(), handles.end())) {
        std::sort(handles.begin(), handles.end());
    }
    return handles;
}

namespace {

// The registry: the indices in chains by owner address, each chain with its own lock, so that
// containers on different threads seldom meet. Constant-initialised with nothing to destroy, so
// that a container built or destroyed during static construction or destruction still finds
// it; it allocates nothing but the indices themselves.
struct Registered {
    const KRStvStorageVariableContainer* m_pOwner = nullptr;
    Registered* m_pNext = nullptr;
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

// The head is written under the lock only. An owner may read it without the lock to learn that
// it has no index: its own entry, once linked, stays in the chain until it unlinks it, so the
// head is never null meanwhile.
struct Chain {
    ChainLock m_lock;
    std::atomic<Registered*> m_pHead{nullptr};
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

NameIndex* FindNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept {
    Chain& chain = ChainOf(pOwner);
    if (chain.m_pHead.load(std::memory_order_acquire) == nullptr) {
        return nullptr;
    }
    const std::lock_guard<ChainLock> lock(chain.m_lock);
    for (Registered* entry = chain.m_pHead.load(std::memory_order_relaxed); entry != nullptr;
         entry = entry->m_pNext) {
        if (entry->m_pOwner == pOwner) {
            return &entry->m_index;
        }
    }
    return nullptr;
}

NameIndex& RegisterNameIndex(const KRStvStorageVariableContainer* pOwner,
                             const std::function<void(NameIndex&)>& fill) {
    auto entry = std::make_unique<Registered>();
    entry->m_pOwner = pOwner;
    fill(entry->m_index);
    Chain& chain = ChainOf(pOwner);
    const std::lock_guard<ChainLock> lock(chain.m_lock);
    entry->m_pNext = chain.m_pHead.load(std::memory_order_relaxed);
    chain.m_pHead.store(entry.get(), std::memory_order_release);
    return entry.release()->m_index;
}

void UnregisterNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept {
    Chain& chain = ChainOf(pOwner);
    if (chain.m_pHead.load(std::memory_order_acquire) == nullptr) {
        return;
    }
    Registered* found = nullptr;
    {
        const std::lock_guard<ChainLock> lock(chain.m_lock);
        Registered* previous = nullptr;
        for (Registered* entry = chain.m_pHead.load(std::memory_order_relaxed); entry != nullptr;
             previous = entry, entry = entry->m_pNext) {
            if (entry->m_pOwner == pOwner) {
                found = entry;
                if (previous == nullptr) {
                    chain.m_pHead.store(entry->m_pNext, std::memory_order_release);
                } else {
                    previous->m_pNext = entry->m_pNext;
                }
                break;
            }
        }
    }
    delete found;
}

}  // namespace Stv::detail
