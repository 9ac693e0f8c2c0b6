// Fuzz target: a sequence of handle map operations decoded from the fuzz input, run on both
// instances (payloads by value in a std::map, owned pointers in a flat map) and checked after
// every step against a model: a std::map from handle to element plus the documented rules of
// handle issue.
// Input: a set-up byte (0: KRStvValueContainer's settings; else invalid and default handles
// and a generator with its own invalid, first and last handle and tidy interval, one byte
// each), then one operation per byte with its handle in the next byte.
// Checked: handles, elements and iteration order; the hooks (which runs, for which handle,
// whether the entry is in the map then); ownership of pointers (every object given to the map
// is deleted exactly when it leaves, and never while stored); Add never returns a handle in
// use or an invalid handle while handles are free.
#include "KRGenHandleMap.h"
#include "KRStvValue.h"
#include "KRStvValueContainer.h"

#include <boost/container/flat_map.hpp>

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KRFuzzSupport.h"

namespace {

constexpr int kMaxSteps = 128;

using Handle = std::int32_t;
using Generator = KRGenHmHandleGeneratorTidy<Handle>;

// An owned element that knows whether it is alive.
struct Counted {
    explicit Counted(int id) : m_id(id) { KRFUZZ_CHECK(Live().insert(id).second); }
    virtual ~Counted() { KRFUZZ_CHECK(Live().erase(m_id) == 1); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    static std::set<int>& Live() {
        static std::set<int> s_live;
        return s_live;
    }

    int m_id;
};

enum class EHook { eAdd, eRemove, eSet };
using HookLog = std::vector<std::pair<EHook, Handle>>;

// Records every hook call and checks the map's state at that moment.
template <class Base>
class Traced : public Base {
public:
    using Base::Base;
    ~Traced() override = default;

    HookLog m_log;

protected:
    void OnAddHandle(Handle h) override {
        KRFUZZ_CHECK(this->Has(h));
        m_log.emplace_back(EHook::eAdd, h);
    }
    void OnRemoveHandle(Handle h) override {
        KRFUZZ_CHECK(this->Has(h));  // still there
        m_log.emplace_back(EHook::eRemove, h);
    }
    void OnSetHandle(Handle h) override {
        KRFUZZ_CHECK(this->Has(h));
        m_log.emplace_back(EHook::eSet, h);
    }
};

using ValueMap = Traced<KRStvValueMap>;
using PointerMap = Traced<KRGenHmHandleFmap<Handle, Counted*, KRGenHmDelete<Counted*>, Generator>>;
using PlainMap = KRGenHmHandleFmapFinal<Handle, Counted*, KRGenHmDelete<Counted*>, Generator>;

// The objects of the final map (it clears without visiting each entry) carry the model's ids
// shifted by this.
constexpr int kPlainId = 1 << 24;

Handle PickHandle(std::uint8_t b, Handle hInvalid, Handle hFirst) {
    static constexpr Handle kSpecial[] = {INT_MAX, INT_MAX - 1, INT_MAX - 2,
                                          INT_MIN, INT_MIN + 1, -1};
    const unsigned n = b % 32;
    if (n < 24) {
        return static_cast<Handle>(n) - 4;
    }
    if (n == 30) {
        return hInvalid;
    }
    if (n == 31) {
        return hFirst;
    }
    return kSpecial[n - 24];
}

// The documented handle issue: the candidate (the first handle after a reset, after the
// largest handle or before any issue, else the last issued one plus one; every interval-th
// issue resets), then the smallest free handle not below it, the invalid handles counting as
// taken, and failing that the smallest free handle not below the first one.
struct GeneratorModel {
    Handle hMapInvalid;
    Handle hInvalid;
    Handle hFirst;
    Handle hLast;
    std::uint64_t nIssued;
    std::uint64_t nInterval;

    bool IsFree(const std::map<Handle, int>& entries, Handle h) const {
        return h != hMapInvalid && h != hInvalid && entries.count(h) == 0;
    }
    Handle FindFree(const std::map<Handle, int>& entries, Handle h) const {
        for (;;) {
            if (IsFree(entries, h)) {
                return h;
            }
            if (h == INT_MAX) {
                return hMapInvalid;
            }
            ++h;
        }
    }
    Handle Next(const std::map<Handle, int>& entries) {
        if (nInterval != 0 && ++nIssued >= nInterval) {
            hLast = hInvalid;
            nIssued = 0;
        }
        const Handle candidate = hLast == hInvalid || hLast == INT_MAX ? hFirst : hLast + 1;
        Handle h = FindFree(entries, candidate);
        if (h == hMapInvalid && hFirst < candidate) {
            h = FindFree(entries, hFirst);
        }
        hLast = h == hMapInvalid ? hInvalid : h;
        return h;
    }
};

class Harness {
public:
    Harness(Handle hInvalid, Handle hDefault, const Generator* pGenerator)
        : m_values(pGenerator != nullptr
                       ? new ValueMap(hInvalid, hDefault, KRStvValueData(L"default"), *pGenerator)
                       : new ValueMap(hInvalid, hDefault, KRStvValueData(L"default"))),
          m_pointers(pGenerator != nullptr
                         ? new PointerMap(hInvalid, hDefault, nullptr, *pGenerator)
                         : new PointerMap(hInvalid, hDefault, nullptr)),
          m_plain(pGenerator != nullptr ? new PlainMap(hInvalid, hDefault, nullptr, *pGenerator)
                                        : new PlainMap(hInvalid, hDefault, nullptr)),
          m_model{hInvalid,
                  pGenerator != nullptr ? pGenerator->GetHandleInvalid() : hInvalid,
                  pGenerator != nullptr ? pGenerator->GetHandleFirst() : hDefault,
                  pGenerator != nullptr ? pGenerator->GetHandleLast() : hInvalid,
                  pGenerator != nullptr ? pGenerator->GetIssued() : 0,
                  pGenerator != nullptr ? pGenerator->GetTidyInterval() : 0},
          m_hInvalid(hInvalid),
          m_hDefault(hDefault) {}

    ~Harness() {
        delete m_values;
        delete m_pointers;
        delete m_plain;
        KRFUZZ_CHECK_MSG(Counted::Live().empty(), "the destructor left owned objects alive");
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void Run(std::uint8_t op, Handle h) {
        m_expectedLog.clear();
        m_values->m_log.clear();
        m_pointers->m_log.clear();
        switch (op % 10) {
            case 0:
                Add();
                break;
            case 1:
                Insert(h);
                break;
            case 2:
                Set(h);
                break;
            case 3:
                Delete(h);
                break;
            case 4:
                Remove(h);
                break;
            case 5:
                Get(h);
                break;
            case 6:
                Clear();
                break;
            case 7:
                NextHandle();
                break;
            case 8:
                SetSame(h);
                break;
            default:
                InsertSame(h);
                break;
        }
        KRFUZZ_CHECK(m_values->m_log == m_expectedLog);
        KRFUZZ_CHECK(m_pointers->m_log == m_expectedLog);
        CheckState();
    }

private:
    static std::wstring Text(int id) { return L"v" + std::to_wstring(id); }

    void Add() {
        const int id = m_nextId++;
        const Handle expected = m_model.Next(m_entries);
        const Handle hv = m_values->Add(KRStvValueData(Text(id)));
        const Handle hp = m_pointers->Add(new Counted(id));  // deleted when no handle is free
        KRFUZZ_CHECK(m_plain->Add(new Counted(kPlainId + id)) == expected);
        KRFUZZ_CHECK_MSG(hv == expected && hp == expected,
                         "Add gave " + std::to_string(hv) + " and " + std::to_string(hp) +
                             " instead of " + std::to_string(expected));
        if (expected == m_hInvalid) {
            return;  // nothing free from the first handle upward
        }
        KRFUZZ_CHECK(m_entries.count(expected) == 0);
        m_entries[expected] = id;
        m_expectedLog.emplace_back(EHook::eAdd, expected);
    }

    void Insert(Handle h) {
        const int id = m_nextId++;
        const bool free = m_entries.count(h) == 0;
        KRFUZZ_CHECK(m_values->Insert(h, KRStvValueData(Text(id))) == free);
        KRFUZZ_CHECK(m_pointers->Insert(h, new Counted(id)) == free);  // refused: deleted
        KRFUZZ_CHECK(m_plain->Insert(h, new Counted(kPlainId + id)) == free);
        if (free) {
            m_entries[h] = id;
            m_expectedLog.emplace_back(EHook::eAdd, h);
        }
    }

    void Set(Handle h) {
        const int id = m_nextId++;
        const bool present = m_entries.count(h) != 0;
        KRFUZZ_CHECK(m_values->Set(h, KRStvValueData(Text(id))));
        KRFUZZ_CHECK(m_pointers->Set(h, new Counted(id)));  // the previous object is deleted
        KRFUZZ_CHECK(m_plain->Set(h, new Counted(kPlainId + id)));
        m_entries[h] = id;
        m_expectedLog.emplace_back(present ? EHook::eSet : EHook::eAdd, h);
    }

    // Setting the very pointer that is stored keeps it alive.
    void SetSame(Handle h) {
        if (m_entries.count(h) == 0) {
            return;
        }
        Counted* const p = m_pointers->Get(h);
        KRFUZZ_CHECK(p != nullptr && m_pointers->Set(h, p));
        KRFUZZ_CHECK(m_plain->Set(h, m_plain->Get(h)));
        const KRStvValueData stored = m_values->Get(h);
        KRFUZZ_CHECK(m_values->Set(h, stored));
        m_expectedLog.emplace_back(EHook::eSet, h);
    }

    // Inserting the very pointer that is stored is refused and leaves it alive.
    void InsertSame(Handle h) {
        if (m_entries.count(h) == 0) {
            return;
        }
        KRFUZZ_CHECK(!m_pointers->Insert(h, m_pointers->Get(h)));
        KRFUZZ_CHECK(!m_plain->Insert(h, m_plain->Get(h)));
        KRFUZZ_CHECK(!m_values->Insert(h, m_values->Get(h)));
    }

    void Delete(Handle h) {
        const bool present = m_entries.erase(h) != 0;
        if (present) {
            m_expectedLog.emplace_back(EHook::eRemove, h);
        }
        KRFUZZ_CHECK(m_values->Delete(h) == present);
        KRFUZZ_CHECK(m_pointers->Delete(h) == present);
        KRFUZZ_CHECK(m_plain->Delete(h) == present);
    }

    void Remove(Handle h) {
        const auto pos = m_entries.find(h);
        const KRStvValueData v = m_values->Remove(h);
        Counted* const p = m_pointers->Remove(h);
        Counted* const plain = m_plain->Remove(h);
        if (pos == m_entries.end()) {
            KRFUZZ_CHECK(v.m_str == L"default" && p == nullptr && plain == nullptr);
            return;
        }
        KRFUZZ_CHECK(plain != nullptr && plain->m_id == kPlainId + pos->second);
        delete plain;
        KRFUZZ_CHECK(v.m_str == Text(pos->second));
        KRFUZZ_CHECK_MSG(p != nullptr && Counted::Live().count(pos->second) == 1,
                         "Remove handed back a deleted object");
        KRFUZZ_CHECK(p->m_id == pos->second);
        delete p;  // ours now
        m_expectedLog.emplace_back(EHook::eRemove, h);
        m_entries.erase(pos);
    }

    void Get(Handle h) {
        const auto pos = m_entries.find(h);
        const bool present = pos != m_entries.end();
        KRFUZZ_CHECK(m_values->Has(h) == present && m_pointers->Has(h) == present);
        KRStvValueData v(L"untouched");
        static char s_marker;  // any non-null pointer, never dereferenced
        Counted* const marker = reinterpret_cast<Counted*>(&s_marker);
        Counted* p = marker;
        KRFUZZ_CHECK(m_values->Get(h, &v) == present);
        KRFUZZ_CHECK(m_pointers->Get(h, &p) == present);
        KRFUZZ_CHECK(m_values->Get(h, nullptr) == present);
        KRFUZZ_CHECK(m_pointers->Get(h, nullptr) == present);
        if (present) {
            KRFUZZ_CHECK(v.m_str == Text(pos->second) && p->m_id == pos->second);
            KRFUZZ_CHECK(m_values->Get(h).m_str == Text(pos->second));
            KRFUZZ_CHECK(m_pointers->Get(h)->m_id == pos->second);
        } else {
            KRFUZZ_CHECK(v.m_str == L"untouched" && p == marker);
            KRFUZZ_CHECK(m_values->Get(h).m_str == L"default");
            KRFUZZ_CHECK(m_pointers->Get(h) == nullptr);
        }
    }

    void Clear() {
        for (const auto& entry : m_entries) {
            m_expectedLog.emplace_back(EHook::eRemove, entry.first);
        }
        m_entries.clear();
        m_values->Clear();
        m_pointers->Clear();
        m_plain->Clear();
    }

    // GetNextHandle uses a handle up on both maps alike.
    void NextHandle() {
        const Handle expected = m_model.Next(m_entries);
        KRFUZZ_CHECK(m_values->GetNextHandle() == expected);
        // The pointer map's generator has to follow: issue on it too.
        KRFUZZ_CHECK(m_pointers->GetNextHandle() == expected);
        KRFUZZ_CHECK(m_plain->GetNextHandle() == expected);
    }

    void CheckState() const {
        std::vector<Handle> handles;
        std::vector<int> ids;
        for (const auto& entry : m_entries) {
            handles.push_back(entry.first);
            ids.push_back(entry.second);
        }
        KRFUZZ_CHECK(m_values->GetHandles() == handles && m_pointers->GetHandles() == handles &&
                     m_plain->GetHandles() == handles);
        KRFUZZ_CHECK(m_values->GetSize() == handles.size() &&
                     m_pointers->GetSize() == handles.size());
        KRFUZZ_CHECK(m_values->IsEmpty() == handles.empty() &&
                     m_pointers->IsEmpty() == handles.empty());
        KRFUZZ_CHECK(m_values->GetHandleDefault() == m_hDefault &&
                     m_pointers->GetHandleDefault() == m_hDefault);
        const std::vector<KRStvValueData> texts = m_values->GetDataTypes();
        const std::vector<Counted*> pointers = m_pointers->GetDataTypes();
        KRFUZZ_CHECK(texts.size() == ids.size() && pointers.size() == ids.size());
        std::set<int> live;
        const std::vector<Counted*> plain = m_plain->GetDataTypes();
        KRFUZZ_CHECK(plain.size() == ids.size() && m_plain->GetSize() == ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            KRFUZZ_CHECK(texts[i].m_str == Text(ids[i]) && pointers[i]->m_id == ids[i] &&
                         plain[i]->m_id == kPlainId + ids[i]);
            live.insert(ids[i]);
            live.insert(kPlainId + ids[i]);
        }
        KRFUZZ_CHECK_MSG(Counted::Live() == live, "owned objects and stored objects differ");
        std::size_t i = 0;
        for (auto it = m_values->GetIteratorBegin(); it != m_values->GetIteratorEnd(); ++it, ++i) {
            KRFUZZ_CHECK(i < handles.size() && it->first == handles[i]);
        }
        KRFUZZ_CHECK(i == handles.size());
        i = 0;
        for (const auto& entry : m_pointers->GetIteratorRange()) {
            KRFUZZ_CHECK(i < handles.size() && entry.first == handles[i] &&
                         entry.second->m_id == ids[i]);
            ++i;
        }
        KRFUZZ_CHECK(i == handles.size());
    }

    ValueMap* m_values;
    PointerMap* m_pointers;
    PlainMap* m_plain;
    GeneratorModel m_model;
    Handle m_hInvalid;
    Handle m_hDefault;
    std::map<Handle, int> m_entries;
    HookLog m_expectedLog;
    int m_nextId = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    const std::uint8_t setup = input.Byte();
    Handle hInvalid = -1;
    Handle hDefault = 0;
    bool bGenerator = false;
    Generator generator(-1, 0);
    if (setup != 0) {
        hInvalid = PickHandle(input.Byte(), -1, 0);
        hDefault = PickHandle(input.Byte(), hInvalid, 0);
        const Handle genInvalid = PickHandle(input.Byte(), hInvalid, hDefault);
        const Handle genFirst = PickHandle(input.Byte(), genInvalid, hDefault);
        const Handle genLast = PickHandle(input.Byte(), genInvalid, genFirst);
        const std::uint64_t interval = input.Byte() % 5;
        generator = Generator(genInvalid, genFirst, genLast, 0, interval);
        bGenerator = (setup & 1) != 0;
    }
    Harness harness(hInvalid, hDefault, bGenerator ? &generator : nullptr);
    // Long sequences add little but time: every step checks the whole state.
    for (int step = 0; step < kMaxSteps && !input.AtEnd(); ++step) {
        const std::uint8_t op = input.Byte();
        const Handle h = PickHandle(input.Byte(), hInvalid, hDefault);
        harness.Run(op, h);
    }
    return 0;
}
