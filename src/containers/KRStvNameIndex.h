// The index of a storage variable container by variable name, and the registry that holds one
// index per container that has looked up a name (the container's own layout is part of the
// interface and has no room for it). Not exported.
#ifndef KRSTV_NAME_INDEX_H_
#define KRSTV_NAME_INDEX_H_

#include "KRStvFwd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KRStvStorageVariableContainer;

namespace Stv::detail {

// The handles of a container's variables by the hash of the name each had when it was indexed,
// with each handle's variable; names are compared through the variable, so nothing is copied.
// Two flat tables of open addressing (linear probing, deletion by backward shift): entries by
// name hash, and each handle's indexed hash, by handle. Every change gives the strong guarantee:
// only growth allocates, and it changes no content. Not synchronised (the container is not).
class NameIndex {
public:
    // Makes room for n entries in all, so that inserting up to n allocates nothing more.
    void Reserve(std::size_t n);
    // Indexes the variable under h, which is not indexed, by its name.
    void Insert(std::int32_t h, KRStvStorageVariable* pStv);
    // Indexes pStv under h in place of what was indexed there, by pStv's current name; inserts
    // when h is not indexed.
    void Replace(std::int32_t h, KRStvStorageVariable* pStv);
    // Takes h out; nothing when h is not indexed.
    void Erase(std::int32_t h) noexcept;
    void Clear() noexcept;
    // The handles indexed under `name` whose variable still bears that name, ascending.
    std::vector<std::int32_t> Find(const std::wstring& name) const;

private:
    // A slot of either table is free while its m_hash is 0; HashOf never gives 0.
    struct Entry {
        std::uint32_t m_hash;
        std::int32_t m_h;
        KRStvStorageVariable* m_pStv;
    };
    struct HandleEntry {
        std::int32_t m_h;
        std::uint32_t m_hash;  // the hash under which h is indexed
    };

    static std::uint32_t HashOf(const std::wstring& name) noexcept;
    std::size_t HomeOf(std::uint32_t hash) const noexcept;
    std::size_t HomeOfHandle(std::int32_t h) const noexcept;
    // The slot of h in m_byHandle, or the capacity when h is not indexed.
    std::size_t SlotOfHandle(std::int32_t h) const noexcept;
    // The slot in m_byName of h indexed under hash, or the capacity.
    std::size_t SlotOfEntry(std::uint32_t hash, std::int32_t h) const noexcept;
    void PutEntry(const Entry& entry) noexcept;
    void PutHandle(const HandleEntry& entry) noexcept;
    void TakeEntry(std::size_t slot) noexcept;
    void TakeHandle(std::size_t slot) noexcept;
    // Grows both tables, when needed, so that they hold n entries at most half full.
    void Grow(std::size_t n);

    std::vector<Entry> m_byName;
    std::vector<HandleEntry> m_byHandle;  // as many slots as m_byName
    std::size_t m_size = 0;
    unsigned m_shift = 32;  // 32 - log2 of the capacity
};

// The index of the container pOwner, or null while it has none. Costs one atomic load for a
// container without an index when no other container's index shares its registry chain.
NameIndex* FindNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept;
// Gives pOwner, which has no index, a new one, first filled by `fill`; when fill or the
// registration throws, pOwner stays without. The registry is safe to use from several threads,
// for distinct containers.
NameIndex& RegisterNameIndex(const KRStvStorageVariableContainer* pOwner,
                             const std::function<void(NameIndex&)>& fill);
// Drops pOwner's index, if it has one.
void UnregisterNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept;

}  // namespace Stv::detail

#endif  // KRSTV_NAME_INDEX_H_
