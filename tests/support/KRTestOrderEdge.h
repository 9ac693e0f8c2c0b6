// Test support: pairs of payloads at the bounds of the order of canonical texts, each checked
// in both directions against reading both texts, and through the values' own operator<.
#ifndef KRTEST_ORDER_EDGE_H_
#define KRTEST_ORDER_EDGE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTestText.h"
#include "values/KRStvValueOrder.h"

namespace KRTest {

// Two texts; `decided`: both are canonical texts that the order must decide without reading.
struct Edge {
    std::wstring a;
    std::wstring b;
    bool decided;
};

constexpr bool kDecided = true;
constexpr bool kEither = false;

inline void CheckEdges(Stv::EValueType type, const std::vector<Edge>& edges) {
    using Stv::detail::EOrderResult;
    for (const Edge& e : edges) {
        for (int swap = 0; swap < 2; ++swap) {
            const std::wstring& a = swap == 0 ? e.a : e.b;
            const std::wstring& b = swap == 0 ? e.b : e.a;
            const EOrderResult fast = Stv::detail::LessCanonical(type, a, b);
            const bool read = Stv::detail::LessRead(type, a, b);
            if (e.decided) {
                EXPECT_NE(fast, EOrderResult::eUnknown)
                    << "type " << type << ": " << Show(a) << " < " << Show(b) << " undecided";
            }
            if (fast != EOrderResult::eUnknown) {
                EXPECT_EQ(fast == EOrderResult::eLess, read)
                    << "type " << type << ": " << Show(a) << " < " << Show(b) << " reads as "
                    << read;
            }
            // The values' own operator< takes its own path to the same order (for doubles the
            // short readings inline, the other shapes out of line): it must agree too.
            KRStvValue x;
            KRStvValue y;
            Stv::detail::KRStvValuePayload::Set(&x, type, std::wstring(a));
            Stv::detail::KRStvValuePayload::Set(&y, type, std::wstring(b));
            EXPECT_EQ(x < y, read) << "type " << type << ": operator< of " << Show(a) << " and "
                                   << Show(b) << " against reading";
        }
    }
}

}  // namespace KRTest

#endif  // KRTEST_ORDER_EDGE_H_
