// Internals of the values family shared by its sources: the text order of payloads and the
// normalising of a text into the stored form of a value type. Not exported.
#ifndef KRSTV_VALUE_DETAIL_H_
#define KRSTV_VALUE_DETAIL_H_

#include "KRStvValue.h"

#include <string>

namespace Stv::detail {

// Three-way comparison of two texts in the order of KRStvValueData (UTF-16 code units as
// unsigned 16-bit numbers, ties between different spellings of one UTF-16 sequence broken by
// the raw code points): negative, zero (the texts are equal) or positive.
int CompareText(const std::wstring& a, const std::wstring& b) noexcept;

// The out-parameter ConvertToType on a bare text: for a type outside 0 to 7 false and *out
// untouched; otherwise *out (when not null) is replaced as a whole by the stored form and the
// result says whether the text read as the type. `out` may alias `text`.
bool NormaliseText(EValueType type, const std::wstring& text, std::wstring* out);

// Whether the stored form of `text` for `type` is the text itself (-1, 3, 6, or empty text).
inline bool IsStoredUnchanged(EValueType type, const std::wstring& text) noexcept {
    return type == eVtInvalid || type == eVtString || type == eVtStringFree || text.empty();
}

// The stored form of `text` for `type` (the returning ConvertToType on a bare text).
std::wstring StoredText(EValueType type, const std::wstring& text);

}  // namespace Stv::detail

#endif  // KRSTV_VALUE_DETAIL_H_
