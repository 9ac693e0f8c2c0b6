// Names of the library's enumerations: a table of (name, number) pairs per enumeration, read
// both ways. Internal and header-only; constant data, so usable on any thread.
#ifndef KRSTV_NAME_TABLE_H_
#define KRSTV_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Stv::detail {

// A name and the number that it stands for.
struct NameEntry {
    const wchar_t* m_pName;
    std::int32_t m_lNumber;
};

// The name of `number` in `names`, or null.
template <std::size_t N>
constexpr const wchar_t* NameOfNumber(const NameEntry (&names)[N], std::int32_t number) noexcept {
    for (const NameEntry& entry : names) {
        if (entry.m_lNumber == number) {
            return entry.m_pName;
        }
    }
    return nullptr;
}

// Whether `name` is in `names`, exactly; its number into *number then, else *number alone.
template <std::size_t N, class E>
constexpr bool FindNumber(const NameEntry (&names)[N], std::wstring_view name, E* number) noexcept {
    for (const NameEntry& entry : names) {
        if (name == entry.m_pName) {
            if (number != nullptr) {
                *number = static_cast<E>(entry.m_lNumber);
            }
            return true;
        }
    }
    return false;
}

}  // namespace Stv::detail

#endif  // KRSTV_NAME_TABLE_H_
