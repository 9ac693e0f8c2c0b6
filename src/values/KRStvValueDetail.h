// Internals of the values family shared by its sources: the text order of payloads and the
// normalising of a text into the stored form of a value type. Not exported.
#ifndef KRSTV_VALUE_DETAIL_H_
#define KRSTV_VALUE_DETAIL_H_

#include "KRStvValue.h"
#include "KRStvValueTypes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Stv::detail {

// The index of the first character in which a[0, n) and b[0, n) differ, n when none does.
// Sixteen bytes are compared at a time where SSE2 is there (every x86-64), eight on other
// little-endian machines; the first differing character comes from the lowest differing bit.
inline std::size_t MismatchIndex(const wchar_t* a, const wchar_t* b, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t kPerBlock = 16 / sizeof(wchar_t);
    for (; i + kPerBlock <= n; i += kPerBlock) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i same = sizeof(wchar_t) == 4 ? _mm_cmpeq_epi32(x, y) : _mm_cmpeq_epi16(x, y);
        const auto differ = static_cast<unsigned>(~_mm_movemask_epi8(same)) & 0xFFFFu;
        if (differ != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(differ)) / sizeof(wchar_t);
        }
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::size_t kPerWord = sizeof(std::uint64_t) / sizeof(wchar_t);
        for (; i + kPerWord <= n; i += kPerWord) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y) {
                return i +
                       static_cast<std::size_t>(std::countr_zero(x ^ y)) / (8 * sizeof(wchar_t));
            }
        }
    }
#endif
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// CompareText from the first differing character i onwards, where one of the two characters
// lies at or above the surrogates (only where wchar_t holds code points).
int CompareTextFromSurrogates(const std::wstring& a, const std::wstring& b, std::size_t i) noexcept;

// Three-way comparison of two texts in the order of KRStvValueData (UTF-16 code units as
// unsigned 16-bit numbers, ties between different spellings of one UTF-16 sequence broken by
// the raw code points): negative, zero (the texts are equal) or positive. Inline, as the
// ordering of text values is made of nothing else.
inline int CompareText(const std::wstring& a, const std::wstring& b) noexcept {
    using Unit = std::make_unsigned_t<wchar_t>;
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t i = MismatchIndex(a.data(), b.data(), n);
    if (i == n) {
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    const auto ca = static_cast<Unit>(a[i]);
    const auto cb = static_cast<Unit>(b[i]);
    // Below the surrogates a code point is its own single code unit.
    if (sizeof(wchar_t) == 2 || (ca < 0xD800 && cb < 0xD800)) {
        return ca < cb ? -1 : 1;
    }
    return CompareTextFromSurrogates(a, b, i);
}

// The out-parameter ConvertToType on a bare text: for a type outside 0 to 7 false and *out
// untouched; otherwise *out (when not null) is replaced as a whole by the stored form and the
// result says whether the text read as the type. `out` may alias `text`.
bool NormaliseText(EValueType type, const std::wstring& text, std::wstring* out);

// Whether the stored form of `text` for `type` is the text itself (-1, 3, 6, or empty text).
inline bool IsStoredUnchanged(EValueType type, const std::wstring& text) noexcept {
    return type == eVtInvalid || IsTextType(type) || text.empty();
}

// The stored form of `text` for `type` (the returning ConvertToType on a bare text).
std::wstring StoredText(EValueType type, const std::wstring& text);

// Read access to a value's payload for the library's checkers and formatters: they only read
// the text, so they take it by reference instead of through the copy of GetAsString.
// The checker container also sets a value whose canonical text it has already written.
struct KRStvValuePayload {
    static const KRStvValueData& Of(const KRStvValue& value) noexcept { return value.m_data; }
    // Type and payload as given, without conversion: `text` must be the stored form.
    static void Set(KRStvValue* value, EValueType type, std::wstring&& text) noexcept {
        value->m_data.m_str = std::move(text);
        value->m_eVt = type;
    }
};

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_DETAIL_H_
