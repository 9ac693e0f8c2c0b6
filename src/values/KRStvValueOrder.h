// The typed ordering of two payloads of one number or time type: the reading path, which
// parses both texts, and an order of canonical texts that decides from their characters alone
// and gives exactly the reading path's result. Header-only and not exported, so that tests can
// set the two side by side.
#ifndef KRSTV_VALUE_ORDER_H_
#define KRSTV_VALUE_ORDER_H_

#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValue.h"
#include "KRStvValueDetail.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "order/KRStvOrderDouble.h"
#include "order/KRStvOrderDuration.h"
#include "order/KRStvOrderInt.h"
#include "order/KRStvOrderTime.h"

namespace Stv::detail {

// ---------------------------------------------------------------------------------------------
// The reading path

// What a payload reads as for the ordering: the empty-payload default, or what the parse
// gave or left in a variable set to `preset` (success is not looked at).
template <class T>
T ReadForOrder(const std::wstring& text, const T& preset, const T& emptyDefault) {
    if (text.empty()) {
        return emptyDefault;
    }
    T v = preset;
    Gen::convert<T>(text, &v);
    return v;
}

// The typed ordering of two payloads of one type by reading both (false for a type without
// an order of its own, and for the text types, which are not read).
inline bool LessRead(EValueType type, const std::wstring& a, const std::wstring& b) {
    switch (type) {
        case eVtBool: {
            const bool x = ReadForOrder<bool>(a, false, KRStvValueTypeTraits<0>::ms_tDefault);
            const bool y = ReadForOrder<bool>(b, false, KRStvValueTypeTraits<0>::ms_tDefault);
            return !x && y;
        }
        case eVtInt:
            return ReadForOrder<int>(a, 0, KRStvValueTypeTraits<1>::ms_tDefault) <
                   ReadForOrder<int>(b, 0, KRStvValueTypeTraits<1>::ms_tDefault);
        case eVtDouble:
            // IEEE less-than: false when either side is NaN.
            return ReadForOrder<double>(a, 0.0, KRStvValueTypeTraits<2>::ms_tDefault) <
                   ReadForOrder<double>(b, 0.0, KRStvValueTypeTraits<2>::ms_tDefault);
        case eVtTime: {
            const KRGenTime preset(KRGenTime::eInitNull);
            const KRGenTime x = ReadForOrder(a, preset, KRStvValueTypeTraits<4>::ms_tDefault);
            const KRGenTime y = ReadForOrder(b, preset, KRStvValueTypeTraits<4>::ms_tDefault);
            return x.Less(y);
        }
        case eVtDuration: {
            const KRGenTimeDiff preset;
            const KRGenTimeDiff x = ReadForOrder(a, preset, KRStvValueTypeTraits<5>::ms_tDefault);
            const KRGenTimeDiff y = ReadForOrder(b, preset, KRStvValueTypeTraits<5>::ms_tDefault);
            return x.GetTimeDiff() < y.GetTimeDiff();
        }
        case eVtIntOrNone:
            return ReadForOrder<int>(a, 0, KRStvValueTypeTraits<7>::ms_tDefault) <
                   ReadForOrder<int>(b, 0, KRStvValueTypeTraits<7>::ms_tDefault);
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The order of canonical texts (one file per type under order/)
//
// Each text is first recognised: its shape is checked strictly, every character included, and
// anything the recogniser does not know (another spelling, a value the reader would refuse)
// makes the answer eUnknown, on which the caller reads both texts instead.

// operator< of two payloads of `type` decided from canonical texts, eUnknown when either
// text is not recognised (or for a type this order does not cover: 0, 3, 6 and the rest).
inline EOrderResult LessCanonical(EValueType type, const std::wstring& a,
                                  const std::wstring& b) noexcept {
    switch (type) {
        case eVtInt:
            return order::DecideInt(a, b, L"0", 1);
        case eVtDouble:
            return order::DecideDouble(a, b);
        case eVtTime:
            return order::DecideTime(a, b);
        case eVtDuration:
            return order::DecideDuration(a, b);
        case eVtIntOrNone:
            return order::DecideInt(a, b, L"-1", 2);
        default:
            return EOrderResult::eUnknown;
    }
}

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_ORDER_H_
