// Helpers shared by the readers and writers of canonical texts: checked narrowing of wide
// text onto a caller's stack buffer and widening of written ASCII into the returned text.
#ifndef KRGEN_CONVERTDETAIL_H_
#define KRGEN_CONVERTDETAIL_H_

#include <cstddef>
#include <string>

namespace Gen::detail {

// Copies `count` characters of `src` into `buf`; false when any of them is outside ASCII.
// A character is never narrowed by dropping its high bits: U+0131 does not become '1'.
inline bool NarrowAscii(const wchar_t* src, std::size_t count, char* buf) noexcept {
    char32_t seen = 0;  // every bit seen, so that the loop has no early exit
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<char32_t>(src[i]);
        seen |= c;
        buf[i] = static_cast<char>(c);
    }
    return seen < 0x80;
}

// The returned text, allocated once at its exact size.
inline std::wstring WidenAscii(const char* first, const char* last) {
    return std::wstring(first, last);
}

constexpr bool IsDigit(wchar_t c) noexcept {
    return c >= L'0' && c <= L'9';
}

}  // namespace Gen::detail

#endif  // KRGEN_CONVERTDETAIL_H_
