/// @file
/// Generic handle map: elements under integer handles that the map issues or the caller chooses.
/// The map owns its elements (pointers are deleted when they leave; only Remove hands one back).
/// Not safe for concurrent use, not even of const operations (issue changes the generator).
#ifndef KRGEN_HANDLEMAP_H_
#define KRGEN_HANDLEMAP_H_

#include <boost/container/flat_map.hpp>
#include <boost/noncopyable.hpp>
#include <boost/range/iterator_range.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/// Disposal policy of the handle map: an element that leaves the map is handed to it. Values need
/// no disposal.
template <typename T>
struct KRGenHmDelete {
    /// Does nothing: a value leaves with its entry.
    void operator()(const T& /*t*/) const noexcept {}
};

/// A pointer element is owned by the map: it is deleted (a null pointer is ignored).
template <typename T>
struct KRGenHmDelete<T*> {
    /// Deletes `p`.
    void operator()(T* p) const noexcept {
        static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                      "a polymorphic element must have a virtual destructor");
        delete p;
    }
};

/// Base of the handle generators: the handle that stands for "none" and the first handle issued.
template <typename Handle>
class KRGenHmHandleGenerator {
public:
    static_assert(std::is_integral_v<Handle> && std::is_signed_v<Handle>,
                  "handles are signed integers");

    /// A generator that never issues hInvalid and starts at hFirst.
    KRGenHmHandleGenerator(Handle hInvalid, Handle hFirst) noexcept
        : m_hInvalid(hInvalid), m_hFirst(hFirst) {}
    virtual ~KRGenHmHandleGenerator() = default;

    /// The handle that stands for "none".
    Handle GetHandleInvalid() const noexcept { return m_hInvalid; }
    /// The first handle issued.
    Handle GetHandleFirst() const noexcept { return m_hFirst; }

protected:
    /// Copied only as part of a complete generator, never sliced.
    ///@{
    KRGenHmHandleGenerator(const KRGenHmHandleGenerator&) = default;
    KRGenHmHandleGenerator& operator=(const KRGenHmHandleGenerator&) = default;
    ///@}

    Handle m_hInvalid;  ///< the handle that stands for "none"
    Handle m_hFirst;    ///< the first handle issued
};

/// Generator that counts up from the last issued handle and, every m_nTidyInterval-th issue (0:
/// never), starts again from the first handle, so that freed handles are taken again. After the
/// largest handle it also goes on from the first handle.
template <typename Handle>
class KRGenHmHandleGeneratorTidy : public KRGenHmHandleGenerator<Handle> {
public:
    /// A fresh generator: nothing issued yet, so the first candidate is hFirst.
    KRGenHmHandleGeneratorTidy(Handle hInvalid, Handle hFirst,
                               std::uint64_t nTidyInterval = 0) noexcept
        : KRGenHmHandleGeneratorTidy(hInvalid, hFirst, hInvalid, 0, nTidyInterval) {}
    /// Every field given, e.g. to continue after hLast (hInvalid: nothing issued yet).
    KRGenHmHandleGeneratorTidy(Handle hInvalid, Handle hFirst, Handle hLast, std::uint64_t nIssued,
                               std::uint64_t nTidyInterval) noexcept
        : KRGenHmHandleGenerator<Handle>(hInvalid, hFirst),
          m_hLast(hLast),
          m_nIssued(nIssued),
          m_nTidyInterval(nTidyInterval) {}
    /// Copies every field: the copy goes on issuing where the original stands.
    ///@{
    KRGenHmHandleGeneratorTidy(const KRGenHmHandleGeneratorTidy&) = default;
    KRGenHmHandleGeneratorTidy& operator=(const KRGenHmHandleGeneratorTidy&) = default;
    ///@}
    ~KRGenHmHandleGeneratorTidy() override = default;

    /// Forgets the last issued handle: the next candidate is the first handle again.
    virtual void Reset() { m_hLast = this->m_hInvalid; }

    /// The handle issued last; the invalid handle when none was issued since the last reset.
    Handle GetHandleLast() const noexcept { return m_hLast; }
    /// The issues counted towards the next reset.
    std::uint64_t GetIssued() const noexcept { return m_nIssued; }
    /// Issues between two resets; 0: never reset.
    std::uint64_t GetTidyInterval() const noexcept { return m_nTidyInterval; }

    /// First half of an issue, used by the handle map: counts the issue (resetting when the
    /// interval is due) and returns the candidate, the first handle after a reset or after the
    /// largest handle, else the handle after the last one issued.
    Handle NextCandidate() {
        if (m_nTidyInterval != 0) {
            ++m_nIssued;
            if (m_nIssued >= m_nTidyInterval) {
                Reset();
                m_nIssued = 0;
            }
        }
        if (m_hLast == this->m_hInvalid || m_hLast == std::numeric_limits<Handle>::max()) {
            return this->m_hFirst;
        }
        return static_cast<Handle>(m_hLast + 1);
    }
    /// Second half of an issue: records the handle issued (m_hInvalid when none was free).
    void SetHandleLast(Handle h) noexcept { m_hLast = h; }

protected:
    Handle m_hLast;                 ///< the handle issued last (invalid: none)
    std::uint64_t m_nIssued;        ///< issues counted towards the next reset
    std::uint64_t m_nTidyInterval;  ///< issues between two resets; 0: never
};

template <typename Handle, typename T, typename DeletePolicy, typename Generator>
class KRGenHmHandleFmapFinal;

/// Elements of type T (values, or pointers that the map owns) under handles, in a sorted map with
/// unique keys (std::map or boost::container::flat_map), ascending by handle. Derived classes
/// follow the changes through the three protected hooks; a hook must not change the map.
///
/// Handles issued by Add rise from the default handle, skipping handles in use and the invalid
/// handle; a handle once issued is not issued again until the largest handle has been issued,
/// after which issue goes on with the lowest free handle from the first one. When no handle is
/// free, Add stores nothing, disposes of the element and returns the invalid handle.
///
/// Ownership: every element passed to Add, Insert or Set belongs to the map from the call on,
/// also when the map refuses it (it is then disposed of) or when storing it throws.
template <typename Handle, typename T, typename Map, typename DeletePolicy, typename Generator>
class KRGenHmHandleMap : private boost::noncopyable {
public:
    /// Iterator over (handle, element) pairs, ascending by handle.
    using const_iterator = typename Map::const_iterator;
    /// The range of all (handle, element) pairs.
    using iterator_range = boost::iterator_range<const_iterator>;

    /// hDefault is the first handle issued; tDefault is returned for absent handles.
    KRGenHmHandleMap(Handle hInvalid, Handle hDefault, const T& tDefault)
        : m_hInvalid(hInvalid),
          m_hDefault(hDefault),
          m_tDefault(tDefault),
          m_generator(hInvalid, hDefault) {}
    /// As above, with a copy of the given generator (its own invalid and first handle apply).
    KRGenHmHandleMap(Handle hInvalid, Handle hDefault, const T& tDefault,
                     const Generator& generator)
        : m_hInvalid(hInvalid),
          m_hDefault(hDefault),
          m_tDefault(tDefault),
          m_generator(generator) {}

    /// Disposes of every element, ascending by handle, with this class's own hooks (while the map
    /// is destroyed its dynamic type is this class), in one pass.
    virtual ~KRGenHmHandleMap() { RemoveAllImpl(); }

    /// Whether no entry is stored.
    virtual bool IsEmpty() const { return m_map.empty(); }
    /// The number of entries.
    virtual std::size_t GetSize() const { return m_map.size(); }
    /// Deletes every entry as Delete does, ascending by handle, through GetHandles and Delete
    /// of the dynamic type; the generator is not reset. On a flat map every Delete moves the
    /// later entries, so this is quadratic there (KRGenHmHandleFmapFinal clears in one pass).
    virtual void Clear() {
        for (const Handle h : GetHandles()) {
            Delete(h);
        }
        // A derived Delete may have kept entries; they are still owned here.
        if (!m_map.empty()) {
            RemoveAllImpl();
        }
    }
    /// (handle, element) pairs, ascending. Iterators are invalidated by every insertion and
    /// removal on a flat map.
    virtual iterator_range GetIteratorRange() const {
        return iterator_range(m_map.cbegin(), m_map.cend());
    }
    /// The first (handle, element) pair.
    virtual const_iterator GetIteratorBegin() const { return m_map.cbegin(); }
    /// The end of the (handle, element) pairs.
    virtual const_iterator GetIteratorEnd() const { return m_map.cend(); }
    /// The first handle issued.
    virtual Handle GetHandleDefault() const { return m_hDefault; }
    /// All handles, ascending.
    virtual std::vector<Handle> GetHandles() const {
        std::vector<Handle> handles;
        handles.reserve(m_map.size());
        for (const auto& entry : m_map) {
            handles.push_back(entry.first);
        }
        return handles;
    }
    /// Copies of all elements, ascending by handle (pointers stay owned by the map).
    virtual std::vector<T> GetDataTypes() const {
        std::vector<T> elements;
        elements.reserve(m_map.size());
        for (const auto& entry : m_map) {
            elements.push_back(entry.second);
        }
        return elements;
    }
    /// Issues a handle: the smallest free handle not below the candidate of the generator, the
    /// invalid handles counting as taken; the handle is used up even if nothing is stored under
    /// it. Costs one logarithmic search plus the run of taken handles at the candidate. Returns
    /// the invalid handle when no handle is free.
    virtual Handle GetNextHandle() const {
        const Handle hCandidate = m_generator.NextCandidate();
        Handle h = FindFreeHandle(hCandidate);
        if (h == m_hInvalid && m_generator.GetHandleFirst() < hCandidate) {
            h = FindFreeHandle(m_generator.GetHandleFirst());
        }
        m_generator.SetHandleLast(h == m_hInvalid ? m_generator.GetHandleInvalid() : h);
        return h;
    }
    /// Whether an entry is stored under h.
    virtual bool Has(Handle h) const { return HasImpl(h); }
    /// True when h is present; the element is then copied to *pOut unless pOut is null. When h
    /// is absent, *pOut is left as it was.
    virtual bool Get(Handle h, T* pOut) const { return GetImpl(h, pOut); }
    /// The element under h, or the default element.
    virtual T Get(Handle h) const {
        const auto pos = m_map.find(h);
        return pos != m_map.end() ? pos->second : m_tDefault;
    }
    /// Replaces the element under h (disposing of the old one) or adds t under h; always true.
    /// Setting the very element already stored keeps the entry and disposes of nothing; the
    /// replacement hook still runs.
    virtual bool Set(Handle h, const T& t) {
        const auto pos = LowerBound(m_map, h);
        if (IsAt(pos, h)) {
            return SetImpl(pos, t);
        }
        return InsertImpl(pos, h, t);
    }
    /// Stores t under a newly issued handle and returns it; when no handle is free, disposes of
    /// t and returns the invalid handle.
    virtual Handle Add(const T& t) {
        Handle h = m_hInvalid;
        try {
            h = GetNextHandle();
        } catch (...) {
            DeletePolicy{}(t);
            throw;
        }
        if (h == m_hInvalid) {
            DeletePolicy{}(t);
            return m_hInvalid;
        }
        return InsertImpl(h, t) ? h : m_hInvalid;
    }
    /// Removes the entry under h and disposes of its element; false when h is absent.
    virtual bool Delete(Handle h) { return DeleteImpl(h); }
    /// Stores t under h if h is free; otherwise disposes of t (unless it is the very element
    /// stored under h) and returns false.
    virtual bool Insert(Handle h, const T& t) { return InsertImpl(h, t); }
    /// Removes the entry under h and hands its element (and ownership) to the caller; the
    /// default element when h is absent.
    virtual T Remove(Handle h) {
        T t(m_tDefault);
        RemoveImpl(h, &t);
        return t;
    }

protected:
    /// An entry was added under h.
    virtual void OnAddHandle(Handle /*h*/) {}
    /// The entry under h is about to be removed; it is still in the map.
    virtual void OnRemoveHandle(Handle /*h*/) {}
    /// The element under h was replaced.
    virtual void OnSetHandle(Handle /*h*/) {}

private:
    using Position = typename Map::iterator;

    template <typename, typename, typename, typename>
    friend class KRGenHmHandleFmapFinal;

    // Removes every entry: OnRemoveHandle for each while all are still stored, then the map is
    // emptied at once and the elements are disposed of in ascending handle order.
    void RemoveAllImpl() {
        for (const auto& entry : m_map) {
            OnRemoveHandle(entry.first);
        }
        Map entries;
        entries.swap(m_map);
        for (auto& entry : entries) {
            DeletePolicy{}(entry.second);
        }
    }

    // The very element: the same pointer, or the same object for values.
    static bool IsSameElement(const T& tStored, const T& t) noexcept {
        if constexpr (std::is_pointer_v<T>) {
            return tStored == t;
        } else {
            return std::addressof(tStored) == std::addressof(t);
        }
    }

    // lower_bound without a search when h lies above every handle (rising handles append).
    template <typename M>
    static auto LowerBound(M& map, Handle h) {
        if (map.empty() || map.key_comp()(std::prev(map.end())->first, h)) {
            return map.end();
        }
        return map.lower_bound(h);
    }
    template <typename Pos>
    bool IsAt(const Pos& pos, Handle h) const {
        return pos != m_map.end() && !m_map.key_comp()(h, pos->first);
    }

    // Smallest handle >= h that is neither in use nor invalid; m_hInvalid when there is none.
    Handle FindFreeHandle(Handle h) const {
        auto pos = LowerBound(m_map, h);
        for (;;) {
            if (IsAt(pos, h)) {
                ++pos;
            } else if (h != m_hInvalid && h != m_generator.GetHandleInvalid()) {
                return h;
            }
            if (h == std::numeric_limits<Handle>::max()) {
                return m_hInvalid;
            }
            ++h;
        }
    }

    bool HasImpl(Handle h) const { return m_map.find(h) != m_map.end(); }
    bool GetImpl(Handle h, T* pOut) const {
        const auto pos = m_map.find(h);
        if (pos == m_map.end()) {
            return false;
        }
        if (pOut != nullptr) {
            *pOut = pos->second;
        }
        return true;
    }
    bool InsertImpl(Handle h, const T& t) {
        const auto pos = LowerBound(m_map, h);
        if (IsAt(pos, h)) {
            if (!IsSameElement(pos->second, t)) {
                DeletePolicy{}(t);
            }
            return false;
        }
        return InsertImpl(pos, h, t);
    }
    // Stores (h, t) before pos, the position where h belongs.
    bool InsertImpl(Position pos, Handle h, const T& t) {
        try {
            m_map.emplace_hint(pos, h, t);
        } catch (...) {
            DeletePolicy{}(t);
            throw;
        }
        OnAddHandle(h);
        return true;
    }
    bool SetImpl(Handle h, const T& t) {
        const auto pos = m_map.find(h);
        return pos != m_map.end() && SetImpl(pos, t);
    }
    bool SetImpl(Position pos, const T& t) {
        if (!IsSameElement(pos->second, t)) {
            DeletePolicy{}(pos->second);
            pos->second = t;
        }
        OnSetHandle(pos->first);
        return true;
    }
    // Removes the entry under h; its element goes to *pOut unless pOut is null.
    bool RemoveImpl(Handle h, T* pOut) {
        const auto pos = m_map.find(h);
        if (pos == m_map.end()) {
            return false;
        }
        OnRemoveHandle(h);
        if (pOut != nullptr) {
            *pOut = std::move(pos->second);
        }
        m_map.erase(pos);
        return true;
    }
    bool DeleteImpl(Handle h) {
        T t(m_tDefault);
        if (!RemoveImpl(h, &t)) {
            return false;
        }
        DeletePolicy{}(t);
        return true;
    }

    Map m_map;
    Handle m_hInvalid;
    Handle m_hDefault;
    T m_tDefault;
    mutable Generator m_generator;
};

/// The handle map over a flat map: contiguous (handle, element) pairs in ascending order, cheap to
/// iterate; insertion and removal move the tail and invalidate iterators.
template <typename Handle, typename T, typename DeletePolicy, typename Generator>
class KRGenHmHandleFmap
    : public KRGenHmHandleMap<Handle, T, boost::container::flat_map<Handle, T, std::less<Handle>>,
                              DeletePolicy, Generator> {
    using Base =
        KRGenHmHandleMap<Handle, T, boost::container::flat_map<Handle, T, std::less<Handle>>,
                         DeletePolicy, Generator>;

public:
    /// hDefault is the first handle issued; tDefault is returned for absent handles.
    KRGenHmHandleFmap(Handle hInvalid, Handle hDefault, const T& tDefault)
        : Base(hInvalid, hDefault, tDefault) {}
    /// As above, with a copy of the given generator.
    KRGenHmHandleFmap(Handle hInvalid, Handle hDefault, const T& tDefault,
                      const Generator& generator)
        : Base(hInvalid, hDefault, tDefault, generator) {}
};

/// Adds to the flat map a class that nothing can derive from, so that nothing changes its Delete,
/// GetHandles or hooks (the map's own, which do nothing): its Clear disposes of every element
/// in ascending handle order as the map's own does, in one pass, linear in the number of entries
/// instead of erasing the lowest entry again and again. The map is empty before the first
/// element is disposed of.
template <typename Handle, typename T, typename DeletePolicy, typename Generator>
class KRGenHmHandleFmapFinal final : public KRGenHmHandleFmap<Handle, T, DeletePolicy, Generator> {
public:
    using KRGenHmHandleFmap<Handle, T, DeletePolicy, Generator>::KRGenHmHandleFmap;

    /// Deletes every entry in one pass: the elements disposed of in ascending handle order.
    void Clear() override { this->RemoveAllImpl(); }
};

#endif  // KRGEN_HANDLEMAP_H_
