/*
 * Converts numbers, enumeration names and strings between their in-memory forms and their JSON
 * texts. For strings the order of calls matters: RewriteLoneSurrogates runs over the raw document
 * first and records the offset and code unit of every escape that will decode to a NUL, and
 * DecodeUtf8 later walks that list to put the right unit back for each NUL it meets. The
 * enumeration tables are filled from the core on first use and searched linearly in both
 * directions. The number parsers expect text that already has the form of a JSON number and return
 * a reason when the value does not fit.
 */
#include "KRStvJsonText.h"

#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace Stv::detail {

namespace {

bool IsHigh(std::uint32_t u) noexcept {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(std::uint32_t u) noexcept {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Both letter cases count, since JSON allows either in an escape.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of the escape `\uXXXX` at text[i] (i < size), or -1 when there is none.
std::int32_t EscapeAt(const char* text, std::size_t size, std::size_t i) noexcept {
    // The length test comes first so that no byte past the text is read. An i equal to size also
    // gives -1, which the look-ahead behind an escape at the very end of the text relies on.
    if (size - i < 6 || text[i] != '\\' || text[i + 1] != 'u') {
        return -1;
    }
    std::int32_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = HexValue(text[k]);
        if (h < 0) {
            return -1;
        }
        // Four hex digits stay within 0xFFFF, so a unit cannot be mistaken for -1: D83D builds up
        // as 13, 216, 3459, 55357.
        unit = unit * 16 + h;
    }
    return unit;
}

}  // namespace

void AppendJsonDouble(std::string* out, double value) {
    // JSON has no number form for NaN and the infinities, hence the quoted strings.
    if (std::isnan(value)) {
        out->append("\"NaN\"");
    } else if (std::isinf(value)) {
        out->append(value < 0 ? "\"-Infinity\"" : "\"Infinity\"");
    } else {
        // The shortest form of a double takes at most 24 characters, as in
        // -2.2250738585072014e-308, so to_chars cannot run out of room here. It writes no
        // terminator, so the end of the text is r.ptr.
        char buffer[32];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
        out->append(buffer, r.ptr);
    }
}

std::wstring DoubleToWide(double value) {
    std::string text;
    // NaN and the infinities are handled here because AppendJsonDouble would put quotes around
    // them.
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else {
        AppendJsonDouble(&text, value);
    }
    // Widening char by char is enough because the text is pure ASCII.
    return std::wstring(text.begin(), text.end());
}

void RewriteLoneSurrogates(char* text, std::size_t size, std::vector<NulEscape>* pEscapes) {
    // From one "\u" to the next: a backslash is an escape of its own unless an odd number of
    // backslashes stands right before it. Outside strings a backslash is a syntax error anyway,
    // which the rewriting (hex digits only) leaves as it is.
    const std::string_view all(text, size);
    std::size_t i = all.find("\\u");
    while (i != std::string_view::npos) {
        std::size_t backslashes = 0;
        while (backslashes < i && text[i - backslashes - 1] == '\\') {
            ++backslashes;
        }
        // The step when this is no escape: past the backslash and the u, with whatever follows
        // left untouched.
        std::size_t next = i + 2;
        const std::int32_t unit = backslashes % 2 == 0 ? EscapeAt(text, size, i) : -1;
        if (unit >= 0) {
            next = i + 6;
            const auto u = static_cast<std::uint32_t>(unit);
            const std::int32_t low = IsHigh(u) ? EscapeAt(text, size, i + 6) : -1;
            if (low >= 0 && IsLow(static_cast<std::uint32_t>(low))) {
                next = i + 12;  // a pair: one character
            } else if (u == 0 || IsHigh(u) || IsLow(u)) {
                std::memcpy(text + i + 2, "0000", 4);
                pEscapes->push_back({i, static_cast<std::uint16_t>(unit)});
            }
        }
        i = all.find("\\u", next);
    }
}

std::wstring DecodeUtf8(std::string_view utf8, std::size_t offset,
                        const std::vector<NulEscape>& escapes) {
    // Nothing is validated here: the lead byte alone decides how many bytes are read, so a
    // truncated sequence would be read past its end. FromUtf8 is the decoder that checks.
    std::wstring out;
    // One unit per byte is an upper bound, since even a four-byte sequence gives at most two
    // units.
    out.reserve(utf8.size());
    auto escape = escapes.end();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    while (p < end) {
        const std::uint32_t b = *p;
        if (b >= 0x01 && b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++p;
        } else if (b == 0) {
            // The search waits for the first NUL, so a string without one pays nothing; after that
            // the iterator advances with the NULs. The binary search needs entries sorted by
            // offset, which RewriteLoneSurrogates ensures by scanning from front to back.
            if (escape == escapes.end()) {
                escape = std::lower_bound(
                    escapes.begin(), escapes.end(), offset,
                    [](const NulEscape& e, std::size_t o) { return e.m_offset < o; });
            }
            // Every NUL of a string comes from a `\u0000` escape: the document holds no raw
            // control characters in strings.
            out.push_back(static_cast<wchar_t>(escape != escapes.end() ? escape->m_unit : 0));
            if (escape != escapes.end()) {
                ++escape;
            }
            ++p;
        } else if (b < 0xE0) {
            // Example: the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
            AppendWide(&out, ((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b < 0xF0) {
            AppendWide(&out, ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            AppendWide(&out, ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                                 (p[3] & 0x3F));
            p += 4;
        }
    }
    return out;
}

std::wstring WidenUtf8(std::string_view utf8) {
    // With no escapes to consult, a NUL would come out as a plain 0.
    return DecodeUtf8(utf8, 0, {});
}

namespace {

// The names the core gives the numbers from -1 to 63, where its enumerations lie; ASCII.
template <class Name>
JsonNames AskTheCore(const Name& name) {
    JsonNames names;
    // An enumerator above 63 would get no entry and so no name, so this bound must grow with the
    // enumerations.
    for (std::int32_t number = -1; number < 64; ++number) {
        // A null name leaves the number out, so an entry's index says nothing about its number;
        // the lookups compare m_lNumber.
        if (const wchar_t* text = name(number)) {
            std::string ascii;
            for (const wchar_t* c = text; *c != L'\0'; ++c) {
                ascii.push_back(static_cast<char>(*c));
            }
            names.push_back({std::move(ascii), number});
        }
    }
    return names;
}

}  // namespace

const JsonNames& ValueTypeNames() {
    // A local static is initialised once, also with several threads, and is const afterwards, so
    // the views NameOf returns into it stay valid while the program runs.
    static const JsonNames names = AskTheCore(
        [](std::int32_t n) { return Stv::GetValueTypeName(static_cast<Stv::EValueType>(n)); });
    return names;
}

const JsonNames& UpdateNames() {
    static const JsonNames names = AskTheCore(
        [](std::int32_t n) { return Stv::GetValueUpdateName(static_cast<Stv::EValueUpdate>(n)); });
    return names;
}

const JsonNames& PredefTypeNames() {
    static const JsonNames names = AskTheCore(
        [](std::int32_t n) { return Stv::GetPredefTypeName(static_cast<Stv::EPredefType>(n)); });
    return names;
}

const JsonNames& KindNames() {
    static const JsonNames names = AskTheCore(
        [](std::int32_t n) { return Stv::GetStvKindName(static_cast<Stv::EStvKind>(n)); });
    return names;
}

std::string_view NameOf(const JsonNames& names, std::int32_t number) noexcept {
    // The result points into `names` and lives no longer than that table.
    for (const JsonName& entry : names) {
        if (entry.m_lNumber == number) {
            return entry.m_name;
        }
    }
    return {};
}

std::optional<std::int32_t> NumberOf(const JsonNames& names, std::string_view name) noexcept {
    // The comparison is exact, including letter case.
    for (const JsonName& entry : names) {
        if (entry.m_name == name) {
            return entry.m_lNumber;
        }
    }
    return std::nullopt;
}

ENumberRead ParseJsonDouble(std::string_view text, double* out) noexcept {
    const char* const end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, *out);
    // The whole text must be consumed. Any other outcome is reported as a range error below, so
    // text that is no JSON number has to be refused before it gets here.
    if (r.ec == std::errc() && r.ptr == end) {
        return ENumberRead::eRead;
    }
    // Out of range: beyond the largest double, or a non-zero number rounding to zero.
    const std::size_t e = text.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-'
               ? ENumberRead::eTooSmall
               : ENumberRead::eTooLarge;
}

ENumberRead ParseJsonInt32(std::string_view text, std::int32_t* out) noexcept {
    // The value read exactly from its decimal text: significant digits times a power of ten.
    std::size_t i = 0;
    // Example for the whole method: 12.50e1 gives the digits 1250 and the exponent -2, which e1
    // raises to -1; dropping the trailing zero leaves 125 with exponent 0, so the result is 125.
    const bool negative = i < text.size() && text[i] == '-';
    i += negative ? 1 : 0;
    std::string_view digits;  // the integer part's and the fraction's digits, run together
    char buffer[32];
    std::size_t count = 0;
    std::int64_t exponent = 0;  // of the last digit kept
    bool significant = false;   // a non-zero digit seen
    std::size_t dropped = 0;    // digits beyond the buffer (the number is too large then)
    bool fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
            continue;
        }
        // This has to happen before leading zeros are skipped: 0.05e2 counts two places down,
        // keeps the digit 5, and e2 brings the exponent back to 0, giving 5.
        if (fraction) {
            --exponent;
        }
        if (c == '0' && !significant) {
            continue;
        }
        significant = true;
        if (count < sizeof buffer) {
            buffer[count++] = c;
        } else {
            ++dropped;
            if (c != '0' && fraction) {
                return ENumberRead::eNotInteger;
            }
        }
    }
    digits = std::string_view(buffer, count);
    if (i < text.size()) {
        std::int64_t e = 0;
        bool minus = false;
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            minus = text[j] == '-';
            ++j;
        }
        for (; j < text.size(); ++j) {
            // The cap keeps a very long exponent from overflowing; at that size it is far outside
            // what an int32 can take.
            e = std::min<std::int64_t>(e * 10 + (text[j] - '0'), 100000000);
        }
        exponent += minus ? -e : e;
    }
    // Zero is settled before the size checks, which would otherwise refuse 0e400 for its exponent.
    if (!significant) {
        *out = 0;  // -0, 0.0, 0e400
        return ENumberRead::eRead;
    }
    // Trailing zeros of the digits move into the exponent.
    exponent += static_cast<std::int64_t>(dropped);
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    // With the trailing zeros gone, a negative exponent means a non-zero digit behind the decimal
    // point: 1.5 ends as 15 with exponent -1.
    if (exponent < 0) {
        return ENumberRead::eNotInteger;
    }
    // An int32 has at most ten digits. The bound keeps the multiplications below within 64 bits
    // and their loop short; 3000000000 still passes here and is refused by the range check.
    if (static_cast<std::int64_t>(digits.size()) + exponent > 10) {
        return ENumberRead::eTooLarge;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    for (std::int64_t k = 0; k < exponent; ++k) {
        value *= 10;
    }
    // The sign is applied in 64 bits before the range check, so -2147483648 is accepted while
    // 2147483648 is not.
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return ENumberRead::eTooLarge;
    }
    *out = static_cast<std::int32_t>(value);
    return ENumberRead::eRead;
}

}  // namespace Stv::detail
