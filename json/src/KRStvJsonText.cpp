#include "KRStvJsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace Stv::detail {

namespace {

bool IsHigh(std::uint32_t u) noexcept {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(std::uint32_t u) noexcept {
    return u >= 0xDC00 && u <= 0xDFFF;
}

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
    if (size - i < 6 || text[i] != '\\' || text[i + 1] != 'u') {
        return -1;
    }
    std::int32_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = HexValue(text[k]);
        if (h < 0) {
            return -1;
        }
        unit = unit * 16 + h;
    }
    return unit;
}

}  // namespace

void AppendJsonDouble(std::string* out, double value) {
    if (std::isnan(value)) {
        out->append("\"NaN\"");
    } else if (std::isinf(value)) {
        out->append(value < 0 ? "\"-Infinity\"" : "\"Infinity\"");
    } else {
        char buffer[32];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
        out->append(buffer, r.ptr);
    }
}

std::wstring DoubleToWide(double value) {
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else {
        AppendJsonDouble(&text, value);
    }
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
    std::wstring out;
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
    return DecodeUtf8(utf8, 0, {});
}

bool ParseJsonDouble(std::string_view text, double* out) noexcept {
    const char* const end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, *out);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseJsonInt32(std::string_view text, std::int32_t* out) noexcept {
    const char* const end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, *out);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace Stv::detail
