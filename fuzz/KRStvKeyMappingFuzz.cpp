// Fuzz target: a sequence of key mapping operations decoded from the fuzz input, checked after
// every step against a model: a std::map from (handle, value key) to value, plus the order in
// which the entries were added.
// Input: one operation per byte, its numbers in the following bytes (one byte each: mostly
// small numbers, so that entries share fields, sometimes -1 and the extremes).
// Checked: the result of every operation; Get and both Has forms for the pair; every
// selection by one field holds exactly the matching entries in the order they were added;
// GetEntries holds every entry once.
#include "KRStvKeyMapping.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KRFuzzSupport.h"

namespace {

constexpr int kMaxSteps = 128;

using Entry = KRStvKeyMappingEntry;

std::int32_t PickNumber(std::uint8_t b) {
    static constexpr std::int32_t kSpecial[] = {-1, INT_MIN, INT_MAX, -2};
    const unsigned n = b % 16;
    return n < 12 ? static_cast<std::int32_t>(n) : kSpecial[n - 12];
}

std::string Show(const Entry& e) {
    return "(" + std::to_string(e.m_hstv) + ", " + std::to_string(e.m_hstvValueKey) + ", " +
           std::to_string(e.m_hstvValue) + ")";
}

class Model {
public:
    bool Add(std::int32_t h, std::int32_t k, std::int32_t v) {
        if (m_values.count({h, k}) != 0) {
            return false;
        }
        m_values[{h, k}] = v;
        m_order.emplace_back(h, k, v);
        return true;
    }
    bool Remove(std::int32_t h, std::int32_t k) {
        if (m_values.erase({h, k}) == 0) {
            return false;
        }
        m_order.erase(std::find_if(m_order.begin(), m_order.end(), [&](const Entry& e) {
            return e.m_hstv == h && e.m_hstvValueKey == k;
        }));
        return true;
    }
    void Clear() {
        m_values.clear();
        m_order.clear();
    }
    std::int32_t Get(std::int32_t h, std::int32_t k) const {
        const auto pos = m_values.find({h, k});
        return pos == m_values.end() ? -1 : pos->second;
    }
    template <class Pred>
    std::vector<Entry> Select(Pred pred) const {
        std::vector<Entry> out;
        std::copy_if(m_order.begin(), m_order.end(), std::back_inserter(out), pred);
        return out;
    }
    const std::vector<Entry>& All() const { return m_order; }

private:
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> m_values;
    std::vector<Entry> m_order;  // in the order of addition
};

void CheckSelections(const KRStvKeyMapping& table, const Model& model, std::int32_t n) {
    const auto hstv = model.Select([n](const Entry& e) { return e.m_hstv == n; });
    KRFUZZ_CHECK_MSG(table.GetEntriesHstv(n) == hstv, "GetEntriesHstv(" + std::to_string(n) + ")");
    const auto key = model.Select([n](const Entry& e) { return e.m_hstvValueKey == n; });
    KRFUZZ_CHECK_MSG(table.GetEntriesHstvValueKey(n) == key,
                     "GetEntriesHstvValueKey(" + std::to_string(n) + ")");
    const auto value = model.Select([n](const Entry& e) { return e.m_hstvValue == n; });
    KRFUZZ_CHECK_MSG(table.GetEntriesHstvValue(n) == value,
                     "GetEntriesHstvValue(" + std::to_string(n) + ")");
}

void CheckAll(const KRStvKeyMapping& table, const Model& model) {
    std::vector<Entry> all = table.GetEntries();
    std::vector<Entry> expected = model.All();
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    KRFUZZ_CHECK_MSG(all == expected, std::to_string(all.size()) + " entries instead of " +
                                          std::to_string(expected.size()));
    for (const Entry& e : expected) {
        KRFUZZ_CHECK_MSG(table.Get(e.m_hstv, e.m_hstvValueKey) == e.m_hstvValue, Show(e));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    KRStvKeyMapping table;
    Model model;
    // Long sequences add little but time: every step checks the whole state.
    for (int step = 0; step < kMaxSteps && !input.AtEnd(); ++step) {
        const std::uint8_t op = input.Byte();
        const std::int32_t h = PickNumber(input.Byte());
        const std::int32_t k = PickNumber(input.Byte());
        switch (op % 8) {
            case 0:
            case 1:
            case 2: {
                const std::int32_t v = PickNumber(input.Byte());
                const bool added = model.Add(h, k, v);
                KRFUZZ_CHECK_MSG(table.Add(h, k, v) == added, "Add" + Show(Entry(h, k, v)));
                break;
            }
            case 3:
                KRFUZZ_CHECK(table.Remove(h, k) == model.Remove(h, k));
                break;
            case 4:
                if ((input.Byte() & 7) == 0) {  // rarely: it undoes much
                    table.Clear();
                    model.Clear();
                }
                break;
            case 5:
                CheckSelections(table, model, h);
                CheckSelections(table, model, k);
                break;
            case 6:
                CheckAll(table, model);
                break;
            default: {
                const std::int32_t v = PickNumber(input.Byte());
                const std::int32_t got = model.Get(h, k);
                KRFUZZ_CHECK(table.Get(h, k) == got);
                KRFUZZ_CHECK(table.Has(h, k) == (got != -1));
                KRFUZZ_CHECK(table.Has(h, k, v) == (got == v));
                break;
            }
        }
    }
    CheckAll(table, model);
    for (std::int32_t n = -2; n < 12; ++n) {
        CheckSelections(table, model, n);
    }
    return 0;
}
