/*
 * Stores triples of hstv, value key and value, and finds them by the pair of the first two or by
 * any single number. One Boost multi-index table holds the entries, and its four indices are
 * updated together, so a change made through one is seen by the others. The pair is unique and
 * identifies an entry for adding, removing and reading; the single-number queries can match
 * several. Lists are returned as copies, which later changes to the table do not affect.
 */
#include "KRStvKeyMapping.h"

#include <boost/container_hash/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <cstddef>
#include <iterator>

namespace {

namespace bmi = boost::multi_index;

// The composite key of index 0: (m_hstv, m_hstvValueKey).
struct PairKey {
    std::int32_t m_hstv;
    std::int32_t m_hstvValueKey;

    // The hashed index needs equality besides the hash, to tell apart different pairs that share a
    // bucket.
    friend bool operator==(const PairKey&, const PairKey&) = default;
};

// Key extractor for the hashed index. Boost requires result_type, and the key is built from the
// entry on demand, so the pair is not stored twice.
struct PairKeyOf {
    using result_type = PairKey;
    PairKey operator()(const KRStvKeyMappingEntry& entry) const noexcept {
        return {entry.m_hstv, entry.m_hstvValueKey};
    }
};

// hash_combine from seed 0: m_hstv first, then m_hstvValueKey.
struct PairKeyHash {
    std::size_t operator()(const PairKey& key) const noexcept {
        std::size_t seed = 0;
        boost::hash_combine(seed, key.m_hstv);
        boost::hash_combine(seed, key.m_hstvValueKey);
        return seed;
    }
};

// Empty tags that name the indices, so get<ByPair>() keeps working if the order of the indices
// changes.
struct ByPair {};
struct ByHstv {};
struct ByHstvValueKey {};
struct ByHstvValue {};

// Ordered non-unique indices put a new entry after the entries with an equal key, so each keeps
// equal keys in the order they were added.
using TableBase = bmi::multi_index_container<
    KRStvKeyMappingEntry,
    bmi::indexed_by<
        bmi::hashed_unique<bmi::tag<ByPair>, PairKeyOf, PairKeyHash>,
        bmi::ordered_non_unique<bmi::tag<ByHstv>, bmi::member<KRStvKeyMappingEntry, std::int32_t,
                                                              &KRStvKeyMappingEntry::m_hstv>>,
        bmi::ordered_non_unique<
            bmi::tag<ByHstvValueKey>,
            bmi::member<KRStvKeyMappingEntry, std::int32_t, &KRStvKeyMappingEntry::m_hstvValueKey>>,
        bmi::ordered_non_unique<
            bmi::tag<ByHstvValue>,
            bmi::member<KRStvKeyMappingEntry, std::int32_t, &KRStvKeyMappingEntry::m_hstvValue>>>>;

// Copies [first, last) into a vector allocated once at its exact size.
template <typename Iterator>
std::vector<KRStvKeyMappingEntry> CopyEntries(Iterator first, Iterator last, std::size_t count) {
    std::vector<KRStvKeyMappingEntry> entries;
    if (count == 0) {
        return entries;
    }
    entries.reserve(count);
    for (; first != last; ++first) {
        entries.push_back(*first);
    }
    return entries;
}

// Collects the entries with an equal key from one of the ordered indices; an unknown key gives an
// empty vector. Counting steps through the range once before the copy does, since these iterators
// have no random access.
template <typename Index>
std::vector<KRStvKeyMappingEntry> SelectEntries(const Index& index, std::int32_t key) {
    const auto range = index.equal_range(key);
    return CopyEntries(range.first, range.second,
                       static_cast<std::size_t>(std::distance(range.first, range.second)));
}

}  // namespace

// A struct of its own, because a nested struct can be declared without its Boost base, which a
// type alias cannot.
struct KRStvKeyMapping::Table : TableBase {};

KRStvKeyMapping::KRStvKeyMapping() : m_pTable(std::make_unique<Table>()) {}

// Defined here, where Table is complete, as destroying the owned table requires.
KRStvKeyMapping::~KRStvKeyMapping() = default;

// A pair already present is refused and keeps its value: after Add(1, 2, 5), Add(1, 2, 9) returns
// false and Get(1, 2) still gives 5. To change a value, remove the pair first.
bool KRStvKeyMapping::Add(std::int32_t hstv, std::int32_t hstvValueKey, std::int32_t hstvValue) {
    return m_pTable->insert(KRStvKeyMappingEntry(hstv, hstvValueKey, hstvValue)).second;
}

// Erasing by key returns the number of entries removed, here 0 or 1 because the pair is unique.
bool KRStvKeyMapping::Remove(std::int32_t hstv, std::int32_t hstvValueKey) {
    return m_pTable->get<ByPair>().erase(PairKey{hstv, hstvValueKey}) != 0;
}

void KRStvKeyMapping::Clear() {
    m_pTable->clear();
}

std::int32_t KRStvKeyMapping::Get(std::int32_t hstv, std::int32_t hstvValueKey) const {
    const auto& index = m_pTable->get<ByPair>();
    const auto pos = index.find(PairKey{hstv, hstvValueKey});
    // -1 means that the pair has no entry, and Has relies on this, so -1 cannot serve as an
    // ordinary value.
    return pos != index.end() ? pos->m_hstvValue : -1;
}

bool KRStvKeyMapping::Has(std::int32_t hstv, std::int32_t hstvValueKey) const {
    return Get(hstv, hstvValueKey) != -1;
}

bool KRStvKeyMapping::Has(std::int32_t hstv, std::int32_t hstvValueKey,
                          std::int32_t hstvValue) const {
    return Get(hstv, hstvValueKey) == hstvValue;
}

// The order follows the hash index and is unspecified; callers must not rely on it.
std::vector<KRStvKeyMappingEntry> KRStvKeyMapping::GetEntries() const {
    const auto& index = m_pTable->get<ByPair>();
    return CopyEntries(index.begin(), index.end(), index.size());
}

std::vector<KRStvKeyMappingEntry> KRStvKeyMapping::GetEntriesHstv(std::int32_t hstv) const {
    return SelectEntries(m_pTable->get<ByHstv>(), hstv);
}

// With the entries (1, 5, 7) and (2, 5, 8), key 5 returns both, in the order they were added.
std::vector<KRStvKeyMappingEntry> KRStvKeyMapping::GetEntriesHstvValueKey(
    std::int32_t hstvValueKey) const {
    return SelectEntries(m_pTable->get<ByHstvValueKey>(), hstvValueKey);
}

std::vector<KRStvKeyMappingEntry> KRStvKeyMapping::GetEntriesHstvValue(
    std::int32_t hstvValue) const {
    return SelectEntries(m_pTable->get<ByHstvValue>(), hstvValue);
}
