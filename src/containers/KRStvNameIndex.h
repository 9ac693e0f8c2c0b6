// The index of a storage variable container by variable name, and the registry that holds one
// index per living container (the container's own layout is part of the interface and has no
// room for it). Not exported.
#ifndef KRSTV_NAME_INDEX_H_
#define KRSTV_NAME_INDEX_H_

#include "KRStvFwd.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class KRStvStorageVariableContainer;

namespace Stv::detail {

// The handles of a container's variables by the name each had when it was indexed, ascending
// per name, with each handle's variable. Every change gives the strong guarantee: it allocates
// everything first and then commits without throwing. Not synchronised (the container is not).
class NameIndex {
public:
    // Indexes the variable under h, which is not indexed, by its name.
    void Insert(std::int32_t h, KRStvStorageVariable* pStv);
    // Indexes pStv under h, which is indexed already, in place of what was indexed there.
    void Replace(std::int32_t h, KRStvStorageVariable* pStv);
    // Takes h out; nothing when h is not indexed.
    void Erase(std::int32_t h) noexcept;
    void Clear() noexcept;
    // The handles indexed under `name` whose variable still bears that name, ascending.
    std::vector<std::int32_t> Find(const std::wstring& name) const;

private:
    struct Entry {
        std::int32_t m_h;
        KRStvStorageVariable* m_pStv;
    };
    using ByName = std::unordered_map<std::wstring, std::vector<Entry>>;

    // Makes room for one more entry under `name`; the node, and whether it is new.
    std::pair<ByName::iterator, bool> Reserve(const std::wstring& name);
    // Puts h into the entries of `pos`, which have room for it.
    static void Put(ByName::iterator pos, std::int32_t h, KRStvStorageVariable* pStv) noexcept;
    // Takes h out of the entries under *pName, and the node too when it empties.
    void Take(const std::wstring* pName, std::int32_t h) noexcept;

    ByName m_byName;
    // The name under which each handle is indexed: the key of its node in m_byName.
    std::unordered_map<std::int32_t, const std::wstring*> m_nameOf;
};

// The index of a living container. Containers register in their constructor and leave in
// their destructor; the registry is safe to use from several threads, for distinct containers.
NameIndex& RegisterNameIndex(const KRStvStorageVariableContainer* pOwner);
void UnregisterNameIndex(const KRStvStorageVariableContainer* pOwner) noexcept;
NameIndex& NameIndexOf(const KRStvStorageVariableContainer* pOwner) noexcept;

}  // namespace Stv::detail

#endif  // KRSTV_NAME_INDEX_H_
