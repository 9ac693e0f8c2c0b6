// Internals of the values family shared by its sources: the text order of payloads and the
// normalising of a text into the stored form of a value type. Not exported.
#ifndef KRSTV_VALUE_DETAIL_H_
#define KRSTV_VALUE_DETAIL_H_

#include "KRStvValue.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "values/KRStvSimd.h"
#include "values/KRStvValueTypes.h"

namespace Stv::detail {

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
