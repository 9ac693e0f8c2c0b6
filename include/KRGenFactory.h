/// @file
/// Generic keyed factory: a registry that maps each key to one creator function and runs it on
/// request. Keys are unique and kept sorted; a missing key creates a null product. Not safe
/// for concurrent use; a failed registration (std::bad_alloc) leaves the registry unchanged.
#ifndef KRGEN_FACTORY_H_
#define KRGEN_FACTORY_H_

#include <boost/container/flat_map.hpp>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

/// Creates a `TProduct` from `TArgs...` with the creator function registered under a `TKey`.
/// The creators are kept in one sorted contiguous array ordered by `std::less<TKey>`: a lookup
/// is a bisection, while registering or unregistering moves the entries behind the key (and
/// registering may reallocate the array).
///
/// A creator function must not change the registry that is running it.
template <class TProduct, class TKey, class... TArgs>
class KRGenFactory {
public:
    using Creator = std::function<TProduct(TArgs...)>;  ///< a creator function
    /// The registry: creators by key, sorted by key in one contiguous array.
    using CreatorMap = boost::container::flat_map<TKey, Creator, std::less<TKey>>;

    /// An empty registry.
    KRGenFactory() = default;
    /// Copies every key with a copy of its creator function, or takes the registry over.
    ///@{
    KRGenFactory(const KRGenFactory&) = default;
    KRGenFactory(KRGenFactory&&) noexcept = default;
    ///@}
    virtual ~KRGenFactory() = default;

    /// Copies every key with a copy of its creator function; on std::bad_alloc this factory
    /// keeps its previous registry.
    KRGenFactory& operator=(const KRGenFactory& other) {
        if (this != &other) {
            CreatorMap copy(other.m_mapCreators);
            m_mapCreators.swap(copy);
        }
        return *this;
    }
    /// Takes the other's registry over.
    KRGenFactory& operator=(KRGenFactory&&) noexcept = default;

    /// Adds `creator` under `key` and returns true. If `key` is registered already, or
    /// `creator` is empty, nothing changes, `creator` is dropped and the result is false.
    bool Register(const TKey& key, Creator creator) {
        if (!creator) {
            return false;
        }
        const auto it = m_mapCreators.lower_bound(key);
        if (it != m_mapCreators.end() && !m_mapCreators.key_comp()(key, it->first)) {
            return false;
        }
        m_mapCreators.emplace_hint(it, key, std::move(creator));
        return true;
    }

    /// Erases the creator registered under `key`; returns the number of entries removed (0, 1).
    std::size_t Unregister(const TKey& key) { return m_mapCreators.erase(key); }

    /// Runs the creator registered under `key` with `args` and returns its product, or a null
    /// product (`TProduct{}`) when no creator is registered under `key`.
    TProduct Create(const TKey& key, TArgs... args) const {
        const auto it = m_mapCreators.lower_bound(key);
        if (it == m_mapCreators.end() || m_mapCreators.key_comp()(key, it->first)) {
            return TProduct{};
        }
        return it->second(std::forward<TArgs>(args)...);
    }

    /// The registered keys in ascending order.
    std::vector<TKey> GetIdentifiers() const {
        std::vector<TKey> keys;
        keys.reserve(m_mapCreators.size());
        for (const auto& entry : m_mapCreators) {
            keys.push_back(entry.first);
        }
        return keys;
    }

protected:
    CreatorMap m_mapCreators;  ///< the registry
};

#endif  // KRGEN_FACTORY_H_
