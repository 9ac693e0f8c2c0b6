// Test support: the value type numbers that tests run through, from the library's own list, so
// that no test spells a type number, or "no type", by hand.
#ifndef KRTEST_TYPES_H_
#define KRTEST_TYPES_H_

#include "KRStvValue.h"

#include <cstdint>
#include <vector>

namespace KRTest {

// Every value type, ascending.
inline std::vector<Stv::EValueType> ValueTypes() {
    const Stv::ValueTypeList types = Stv::GetValueTypes();
    return std::vector<Stv::EValueType>(types.begin(), types.end());
}

// The lowest number above the value types: no type.
inline Stv::EValueType NoType() {
    return Stv::GetValueTypeEnd();
}

// eVtInvalid, then every value type.
inline std::vector<std::int32_t> TypeNumbersWithInvalid() {
    std::vector<std::int32_t> numbers = {Stv::eVtInvalid};
    for (const Stv::EValueType type : Stv::GetValueTypes()) {
        numbers.push_back(type);
    }
    return numbers;
}

// eVtInvalid, every value type, and the numbers just outside on both sides (-2, NoType()).
inline std::vector<std::int32_t> TypeNumbersAndNeighbours() {
    std::vector<std::int32_t> numbers = {Stv::eVtInvalid - 1};
    for (const std::int32_t n : TypeNumbersWithInvalid()) {
        numbers.push_back(n);
    }
    numbers.push_back(NoType());
    return numbers;
}

// Whether `n` is one of the value types (eVtInvalid is not).
inline bool IsValueType(std::int32_t n) {
    for (const Stv::EValueType type : Stv::GetValueTypes()) {
        if (type == n) {
            return true;
        }
    }
    return false;
}

}  // namespace KRTest

#endif  // KRTEST_TYPES_H_
