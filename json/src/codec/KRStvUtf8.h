// The one UTF-8 codec and JSON string writer of the tree, shared by the JSON library, the tool
// krstv and the example program: a static library that is part of none of the public interfaces.
// A wchar_t holds a code point where it has 32 bits and a UTF-16 code unit where it has 16.
#ifndef KRSTV_UTF8_H_
#define KRSTV_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Stv::detail {

// Appends the UTF-8 bytes of code point `cp`; a surrogate or a number beyond U+10FFFF, which
// UTF-8 cannot hold, as U+FFFD.
void AppendUtf8(std::string* out, std::uint32_t cp);

// Appends code point `cp` (at most U+10FFFF) as one wchar_t, or as a surrogate pair where
// wchar_t has 16 bits.
void AppendWide(std::wstring* out, std::uint32_t cp);

// The code point at text[*i] (*i < text.size()), advancing *i past it: a surrogate pair where
// wchar_t has 16 bits is one; a lone surrogate stands for itself.
std::uint32_t NextCodePoint(std::wstring_view text, std::size_t* i) noexcept;

// A wide text as UTF-8, each lone surrogate as U+FFFD.
std::string ToUtf8(std::wstring_view text);

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF) into
// *out. False when the bytes are not UTF-8, with *badByte (may be null) the 1-based position
// of the first byte that does not start or continue a well-formed sequence; *out then holds
// the characters before it.
bool FromUtf8(std::string_view bytes, std::wstring* out, std::size_t* badByte);

// Appends `text` as a JSON string with its quotes: UTF-8, `"`, `\` and the controls below
// U+0020 escaped (\n \t \r \b \f, else \u00XX), lone surrogates as \uD800-style escapes. A
// wchar_t beyond U+10FFFF (32-bit wchar_t only) has no JSON form and is written as U+FFFD.
void AppendJsonString(std::string* out, std::wstring_view text);
void AppendJsonString(std::string* out, std::string_view asciiText);

}  // namespace Stv::detail

#endif  // KRSTV_UTF8_H_
