/// @file
/// Key mapping: a table of (storage variable handle, value key, value) entries with at most one
/// entry per (handle, value key) pair, looked up by pair and selected by any single field. It
/// stores the numbers only. Const operations may run concurrently; changes must not overlap.
#ifndef KRSTV_KEYMAPPING_H_
#define KRSTV_KEYMAPPING_H_

#include "KRStvExport.h"

#include <boost/operators.hpp>

#include <cstdint>
#include <memory>
#include <vector>

/// One entry of the key mapping; -1 in every field when default-constructed.
struct KRStvKeyMappingEntry : boost::totally_ordered<KRStvKeyMappingEntry> {
    /// -1 in every field.
    KRStvKeyMappingEntry() = default;
    /// The three fields as given.
    KRStvKeyMappingEntry(std::int32_t hstv, std::int32_t hstvValueKey,
                         std::int32_t hstvValue) noexcept
        : m_hstv(hstv), m_hstvValueKey(hstvValueKey), m_hstvValue(hstvValue) {}

    std::int32_t m_hstv = -1;          ///< handle of the storage variable
    std::int32_t m_hstvValueKey = -1;  ///< value key, a number of the caller's
    std::int32_t m_hstvValue = -1;     ///< the value, typically a handle in a value container
};

/// The same three fields.
inline bool operator==(const KRStvKeyMappingEntry& lhs, const KRStvKeyMappingEntry& rhs) noexcept {
    return lhs.m_hstv == rhs.m_hstv && lhs.m_hstvValueKey == rhs.m_hstvValueKey &&
           lhs.m_hstvValue == rhs.m_hstvValue;
}

/// Lexicographic on (handle, value key, value), each a signed number.
inline bool operator<(const KRStvKeyMappingEntry& lhs, const KRStvKeyMappingEntry& rhs) noexcept {
    if (lhs.m_hstv != rhs.m_hstv) {
        return lhs.m_hstv < rhs.m_hstv;
    }
    if (lhs.m_hstvValueKey != rhs.m_hstvValueKey) {
        return lhs.m_hstvValueKey < rhs.m_hstvValueKey;
    }
    return lhs.m_hstvValue < rhs.m_hstvValue;
}

/// The table: a function from (hstv, hstvValueKey) to a value. Lookup by pair is a hash lookup;
/// selection by one field is a logarithmic range search plus a copy of the matches, which come
/// in the order in which they were added. Result vectors are independent of the table.
class KRSTV_API KRStvKeyMapping {
public:
    /// An empty table.
    KRStvKeyMapping();
    /// Virtual: a derived table may be deleted through this base.
    virtual ~KRStvKeyMapping();
    KRStvKeyMapping(const KRStvKeyMapping&) = delete;
    KRStvKeyMapping& operator=(const KRStvKeyMapping&) = delete;

    /// Adds the entry; false, and the table unchanged, when the pair is present already.
    bool Add(std::int32_t hstv, std::int32_t hstvValueKey, std::int32_t hstvValue);
    /// Erases the entry of the pair; false when there is none.
    bool Remove(std::int32_t hstv, std::int32_t hstvValueKey);
    /// Erases every entry.
    void Clear();

    /// The value of the pair, or -1 when there is none. An entry whose value is -1 cannot be
    /// told from a missing one here (Add still refuses the pair).
    std::int32_t Get(std::int32_t hstv, std::int32_t hstvValueKey) const;
    /// Get(hstv, hstvValueKey) != -1.
    bool Has(std::int32_t hstv, std::int32_t hstvValueKey) const;
    /// Get(hstv, hstvValueKey) == hstvValue (so true for a missing pair and -1).
    bool Has(std::int32_t hstv, std::int32_t hstvValueKey, std::int32_t hstvValue) const;

    /// Every entry once, in no defined order.
    std::vector<KRStvKeyMappingEntry> GetEntries() const;
    /// The entries with the given field, in the order in which they were added.
    ///@{
    std::vector<KRStvKeyMappingEntry> GetEntriesHstv(std::int32_t hstv) const;
    std::vector<KRStvKeyMappingEntry> GetEntriesHstvValueKey(std::int32_t hstvValueKey) const;
    std::vector<KRStvKeyMappingEntry> GetEntriesHstvValue(std::int32_t hstvValue) const;
    ///@}

private:
    struct Table;

    std::unique_ptr<Table> m_pTable;
};

#endif  // KRSTV_KEYMAPPING_H_
