/// @file
/// Storage variable container: owns storage variables under handles issued from 0 upward (-1:
/// none), deletes each when it leaves, and lists the handles of each kind. Not safe for
/// concurrent use, not even of const operations (handle issue and the system variable cache).
#ifndef KRSTV_STORAGEVARIABLECONTAINER_H_
#define KRSTV_STORAGEVARIABLECONTAINER_H_

#include "KRGenHandleMap.h"
#include "KRStvExport.h"
#include "KRStvFwd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct KRStvStorageVariableTypesConst;

/// The container owns every variable handed to AddStv or SetStv (also one that it refuses, which
/// it deletes) and never hands one back; GetStv and the iterators lend. Changes clear the cache
/// that answers GetSysvHandle; the next GetSysvHandle rebuilds it.
class KRSTV_API KRStvStorageVariableContainer {
public:
    /// The variable map: owning pointers in a flat map, ascending by handle; final, so that
    /// Clear empties it in one pass.
    using StvMap = KRGenHmHandleFmapFinal<std::int32_t, KRStvStorageVariable*,
                                          KRGenHmDelete<KRStvStorageVariable*>,
                                          KRGenHmHandleGeneratorTidy<std::int32_t>>;
    /// Iterator over (handle, variable) pairs, ascending by handle.
    using const_iterator = StvMap::const_iterator;

    /// An empty container; the first handle issued is 0.
    KRStvStorageVariableContainer();
    /// Deletes every variable, as Clear does.
    virtual ~KRStvStorageVariableContainer();
    KRStvStorageVariableContainer(const KRStvStorageVariableContainer&) = delete;
    KRStvStorageVariableContainer& operator=(const KRStvStorageVariableContainer&) = delete;

    /// Deletes every variable, ascending by handle; handle issue goes on where it was.
    virtual void Clear();

    /// Takes pStv under a newly issued handle and returns it. A null pointer is refused with -1
    /// and uses no handle; when no handle is free, pStv is deleted and -1 returned.
    std::int32_t AddStv(KRStvStorageVariable* pStv);
    /// Puts pStv under h, deleting the variable stored there (unless it is pStv itself), or adds
    /// it under h; true. A null pointer is refused with false, and h keeps its variable.
    bool SetStv(std::int32_t h, KRStvStorageVariable* pStv);
    /// Deletes the variable under h; false when h is absent.
    bool DeleteStv(std::int32_t h);

    /// The variable under h (borrowed), or null.
    KRStvStorageVariable* GetStv(std::int32_t h) const;
    /// Whether a variable is stored under h.
    bool HasStv(std::int32_t h) const;
    /// (handle, variable) pairs, ascending; invalidated when a variable enters or leaves.
    ///@{
    const_iterator GetIteratorBegin() const;
    const_iterator GetIteratorEnd() const;
    ///@}

    /// The handles of all variables, ascending.
    std::vector<std::int32_t> GetStvHandles() const;
    /// The handles of the user-defined variables, ascending.
    std::vector<std::int32_t> GetUdvHandles() const;
    /// The handles of the system variables, ascending.
    std::vector<std::int32_t> GetSysvHandles() const;
    /// The handles of the stream variables, physical ones included, ascending.
    std::vector<std::int32_t> GetStrvHandles() const;
    /// The handles of the stream variables of stream kind eType (3 for the physical ones),
    /// ascending.
    std::vector<std::int32_t> GetStrvHandles(Stv::EStrvType eType) const;

    /// The lowest handle of a system variable of type eType, or -1. One hash lookup while the
    /// cache is valid; otherwise the cache is rebuilt first (one visit of every variable).
    std::int32_t GetSysvHandle(Stv::ETypeSysv eType) const;

    /// The handles of the variables named `name` (exactly, case counts), ascending; empty when
    /// there is none. From an index that AddStv, SetStv, DeleteStv and Clear keep, at amortised
    /// constant cost each, so a lookup costs one hash lookup of the name and one GetName per
    /// variable of that name. A variable is indexed under the name it has when it enters: one
    /// renamed while stored (through GetStv) is no longer found under its old name, and is
    /// found under its new one after SetStv(h, GetStv(h)), which indexes it again.
    std::vector<std::int32_t> GetHstvsByName(const std::wstring& name) const;

private:
    // Indexes the variable just stored under h; on failure it leaves again and is deleted.
    void IndexNew(std::int32_t h, KRStvStorageVariable* pStv);
    std::vector<std::int32_t> GetStvHandlesImpl(
        const std::function<bool(const KRStvStorageVariableTypesConst&)>& pred) const;
    bool BuildSysvCache() const;
    bool ClearSysvCache() const;

    StvMap m_mapStv;
    mutable std::unordered_map<Stv::ETypeSysv, std::int32_t> m_mapSysvCache;
    mutable bool m_bSysvCacheValid;
};

#endif  // KRSTV_STORAGEVARIABLECONTAINER_H_
