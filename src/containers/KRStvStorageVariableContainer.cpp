#include "KRStvStorageVariableContainer.h"

#include "KRStvStorageVariable.h"
#include "KRStvVisitor.h"

#include <string>
#include <vector>

#include "containers/KRStvNameIndex.h"

namespace {

// Classifies the variables of one walk. The visitor records physical stream variables as stream
// variables too; one visitor serves the whole walk, its view cleared before each variable, so
// that every variable is seen exactly as a fresh visitor would see it (also one whose Accept
// calls no Visit), without building and destroying a visitor per variable.
class Classifier {
public:
    Classifier() : m_visitor(false) {}

    const KRStvStorageVariableTypesConst& operator()(KRStvStorageVariable* pStv) {
        m_visitor.m_types.Clear();
        pStv->Accept(&m_visitor);
        return m_visitor.m_types;
    }

private:
    KRStvStorageVariableTypesConstVisitor m_visitor;
};

}  // namespace

KRStvStorageVariableContainer::KRStvStorageVariableContainer()
    : m_mapStv(-1, 0, nullptr), m_bSysvCacheValid(false) {
    Stv::detail::RegisterNameIndex(this);
}

KRStvStorageVariableContainer::~KRStvStorageVariableContainer() {
    KRStvStorageVariableContainer::Clear();
    Stv::detail::UnregisterNameIndex(this);
}

void KRStvStorageVariableContainer::Clear() {
    ClearSysvCache();
    Stv::detail::NameIndexOf(this).Clear();
    m_mapStv.Clear();
}

std::int32_t KRStvStorageVariableContainer::AddStv(KRStvStorageVariable* pStv) {
    ClearSysvCache();
    if (pStv == nullptr) {
        return -1;  // the queries visit every stored variable: never store null
    }
    const std::int32_t h = m_mapStv.Add(pStv);
    if (h != -1) {
        IndexNew(h, pStv);
    }
    return h;
}

bool KRStvStorageVariableContainer::SetStv(std::int32_t h, KRStvStorageVariable* pStv) {
    ClearSysvCache();
    if (pStv == nullptr) {
        return false;
    }
    if (!m_mapStv.Has(h)) {
        const bool stored = m_mapStv.Set(h, pStv);
        if (stored) {
            IndexNew(h, pStv);
        }
        return stored;
    }
    // The index first, which may fail; replacing the map's element cannot.
    try {
        Stv::detail::NameIndexOf(this).Replace(h, pStv);
    } catch (...) {
        if (m_mapStv.Get(h) != pStv) {
            KRGenHmDelete<KRStvStorageVariable*>{}(pStv);
        }
        throw;
    }
    return m_mapStv.Set(h, pStv);
}

bool KRStvStorageVariableContainer::DeleteStv(std::int32_t h) {
    ClearSysvCache();
    Stv::detail::NameIndexOf(this).Erase(h);
    return m_mapStv.Delete(h);
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetHstvsByName(
    const std::wstring& name) const {
    return Stv::detail::NameIndexOf(this).Find(name);
}

void KRStvStorageVariableContainer::IndexNew(std::int32_t h, KRStvStorageVariable* pStv) {
    try {
        Stv::detail::NameIndexOf(this).Insert(h, pStv);
    } catch (...) {
        // Whole or not at all: the variable leaves again, deleted as the map deletes what it
        // cannot store.
        m_mapStv.Remove(h);
        KRGenHmDelete<KRStvStorageVariable*>{}(pStv);
        throw;
    }
}

KRStvStorageVariable* KRStvStorageVariableContainer::GetStv(std::int32_t h) const {
    return m_mapStv.Get(h);
}

bool KRStvStorageVariableContainer::HasStv(std::int32_t h) const {
    return m_mapStv.Has(h);
}

KRStvStorageVariableContainer::const_iterator KRStvStorageVariableContainer::GetIteratorBegin()
    const {
    return m_mapStv.GetIteratorBegin();
}

KRStvStorageVariableContainer::const_iterator KRStvStorageVariableContainer::GetIteratorEnd()
    const {
    return m_mapStv.GetIteratorEnd();
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetStvHandles() const {
    return m_mapStv.GetHandles();
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetUdvHandles() const {
    return GetStvHandlesImpl(
        [](const KRStvStorageVariableTypesConst& types) { return types.m_pUdv != nullptr; });
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetSysvHandles() const {
    return GetStvHandlesImpl(
        [](const KRStvStorageVariableTypesConst& types) { return types.m_pSysv != nullptr; });
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetStrvHandles() const {
    return GetStvHandlesImpl(
        [](const KRStvStorageVariableTypesConst& types) { return types.m_pStrv != nullptr; });
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetStrvHandles(
    Stv::EStrvType eType) const {
    std::vector<std::int32_t> handles;
    Classifier classify;
    for (auto pos = m_mapStv.GetIteratorBegin(), end = m_mapStv.GetIteratorEnd(); pos != end;
         ++pos) {
        const KRStvStorageVariableTypesConst& types = classify(pos->second);
        if (types.m_pStrv != nullptr && types.m_pStrv->GetStrvType() == eType) {
            handles.push_back(pos->first);
        }
    }
    return handles;
}

std::int32_t KRStvStorageVariableContainer::GetSysvHandle(Stv::ETypeSysv eType) const {
    if (!m_bSysvCacheValid) {
        BuildSysvCache();
    }
    const auto pos = m_mapSysvCache.find(eType);
    return pos != m_mapSysvCache.end() ? pos->second : -1;
}

std::vector<std::int32_t> KRStvStorageVariableContainer::GetStvHandlesImpl(
    const std::function<bool(const KRStvStorageVariableTypesConst&)>& pred) const {
    std::vector<std::int32_t> handles;
    handles.reserve(m_mapStv.GetSize() / 2);
    Classifier classify;
    for (auto pos = m_mapStv.GetIteratorBegin(), end = m_mapStv.GetIteratorEnd(); pos != end;
         ++pos) {
        if (pred(classify(pos->second))) {
            handles.push_back(pos->first);
        }
    }
    return handles;
}

bool KRStvStorageVariableContainer::BuildSysvCache() const {
    ClearSysvCache();
    Classifier classify;
    for (auto pos = m_mapStv.GetIteratorBegin(), end = m_mapStv.GetIteratorEnd(); pos != end;
         ++pos) {
        const KRStvStorageVariableTypesConst& types = classify(pos->second);
        if (types.m_pSysv != nullptr) {
            // Ascending handles: the first, lowest handle of each type stays.
            m_mapSysvCache.emplace(types.m_pSysv->GetTypeSysv(), pos->first);
        }
    }
    // Only a finished build is valid: after an exception the next lookup builds again.
    m_bSysvCacheValid = true;
    return !m_mapSysvCache.empty();
}

bool KRStvStorageVariableContainer::ClearSysvCache() const {
    if (!m_mapSysvCache.empty()) {
        m_mapSysvCache.clear();
    }
    m_bSysvCacheValid = false;
    return true;
}
