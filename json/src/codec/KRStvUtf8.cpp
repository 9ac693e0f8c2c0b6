/*
 * Converts between wide text and UTF-8 and writes JSON strings, one code point at a time. Going
 * out, NextCodePoint joins surrogate pairs and AppendUtf8 encodes the result; coming in, FromUtf8
 * checks the bytes and AppendWide splits code points again where wchar_t has 16 bits. The two ways
 * out differ on lone surrogates: ToUtf8 replaces them with U+FFFD, while the wide AppendJsonString
 * keeps them as escapes.
 */
#include "KRStvUtf8.h"

namespace Stv::detail {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsSurrogate(std::uint32_t u) noexcept {
    return u >= 0xD800 && u <= 0xDFFF;
}

void AppendEscape(std::string* out, std::uint32_t unit) {
    const char escape[6] = {'\\',
                            'u',
                            kHex[(unit >> 12) & 0xF],
                            kHex[(unit >> 8) & 0xF],
                            kHex[(unit >> 4) & 0xF],
                            kHex[unit & 0xF]};
    out->append(escape, sizeof escape);
}

// The character below U+0080 as it stands in a JSON string: itself, or its escape.
void AppendAscii(std::string* out, char c) {
    switch (c) {
        case '"':
            out->append("\\\"");
            break;
        case '\\':
            out->append("\\\\");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\t':
            out->append("\\t");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\b':
            out->append("\\b");
            break;
        case '\f':
            out->append("\\f");
            break;
        default:
            // Where char is signed, a byte from 0x80 up is negative; without the cast it would
            // pass for a control character and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                AppendEscape(out, static_cast<unsigned char>(c));
            } else {
                out->push_back(c);
            }
    }
}

}  // namespace

void AppendUtf8(std::string* out, std::uint32_t cp) {
    // The replacement happens before the length is chosen, so U+FFFD takes the three-byte branch
    // below.
    if (cp > 0x10FFFF || IsSurrogate(cp)) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Example: U+20AC gives E2 82 AC.
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendWide(std::wstring* out, std::uint32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            // Example: U+1F600 leaves 0xF600, whose upper ten bits give D83D and whose lower ten
            // give DE00.
            cp -= 0x10000;
            out->push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out->push_back(static_cast<wchar_t>(cp));
}

std::uint32_t NextCodePoint(std::wstring_view text, std::size_t* i) noexcept {
    using Unit = std::make_unsigned_t<wchar_t>;
    // Going through the unsigned type keeps a signed wchar_t from being sign-extended. The index
    // moves on here at least once, so the callers' loops end.
    auto cp = static_cast<std::uint32_t>(static_cast<Unit>(text[(*i)++]));
    if constexpr (sizeof(wchar_t) == 2) {
        // The second unit is consumed only if it is a low surrogate; otherwise it stays for the
        // next call.
        if (cp >= 0xD800 && cp <= 0xDBFF && *i < text.size()) {
            const auto low = static_cast<std::uint32_t>(static_cast<Unit>(text[*i]));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++*i;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
        }
    }
    return cp;
}

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        AppendUtf8(&out, NextCodePoint(text, &i));
    }
    return out;
}

bool FromUtf8(std::string_view bytes, std::wstring* out, std::size_t* badByte) {
    out->clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The number of continuation bytes the lead byte announces; 4 marks a byte that cannot
        // start a sequence, such as a stray continuation byte.
        const std::size_t extra = lead < 0x80           ? 0
                                  : (lead >> 5) == 0x6  ? 1
                                  : (lead >> 4) == 0xE  ? 2
                                  : (lead >> 3) == 0x1E ? 3
                                                        : 4;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes.
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        // A sequence cut off by the end of the input fails here, before its missing bytes are
        // read.
        bool ok = extra < 4 && i + extra < bytes.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // The minimum for each length rejects overlong forms: C0 AF decodes to 0x2F, below 0x80.
        // Testing `ok` first also keeps an `extra` of 4 from indexing past kMin.
        ok = ok && cp >= kMin[extra] && cp <= 0x10FFFF && !IsSurrogate(cp);
        if (!ok) {
            if (badByte != nullptr) {
                *badByte = i + 1;
            }
            return false;
        }
        AppendWide(out, cp);
        i += extra + 1;
    }
    return true;
}

void AppendJsonString(std::string* out, std::wstring_view text) {
    out->push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, &i);
        if (cp < 0x80) {
            AppendAscii(out, static_cast<char>(cp));
        } else if (IsSurrogate(cp)) {
            // Where wchar_t holds code points a surrogate is always lone, also beside another.
            AppendEscape(out, cp);
        } else {
            AppendUtf8(out, cp);  // beyond U+10FFFF: U+FFFD
        }
    }
    out->push_back('"');
}

void AppendJsonString(std::string* out, std::string_view asciiText) {
    out->push_back('"');
    for (const char c : asciiText) {
        // Bytes from 0x80 up would pass through unchanged and unchecked, so the text should be
        // ASCII.
        AppendAscii(out, c);
    }
    out->push_back('"');
}

}  // namespace Stv::detail
