// Readers and writers of the canonical texts of bool, int and double.
#include "KRGenConvert.h"

#include "KRGenConvertDetail.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace Gen {

namespace {

using detail::IsDigit;
using detail::NarrowAscii;
using detail::WidenAscii;

// (c | 0x20) folds only 'A'-'Z' onto 'a'-'z': any other character keeps a bit that no
// lower-case letter has.
constexpr bool IsLetter(wchar_t c, char lower) noexcept {
    return (c | 0x20) == lower;
}

// Texts up to this length are narrowed as they stand; longer ones can only be decimals with
// very many digits and are compacted first (see CompactLongDecimal).
constexpr std::size_t kNumberBuffer = 1024;

// A double rounds correctly from its first 767 significant decimal digits and whether any
// later digit is non-zero; 800 leaves a margin.
constexpr std::size_t kKeptDigits = 800;
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;  // saturates exponent digits
constexpr std::int64_t kScaleCap = 99'999;  // far beyond both ends of the double range

// Rewrites a decimal text too long for the stack buffer as "[-]<digits>e<scale>" with at most
// kKeptDigits significant digits plus one sticky '1' standing for dropped non-zero digits, so
// that it rounds to the same double as the full text. Checks the grammar on the way; false
// when the text is not a decimal number. `buf` holds kNumberBuffer characters.
bool CompactLongDecimal(const wchar_t* p, const wchar_t* end, char* buf, std::size_t* n) noexcept {
    std::size_t o = 0;
    if (p != end && *p == L'-') {
        buf[o++] = '-';
        ++p;
    }
    std::int64_t scale = 0;  // the value is <kept digits> * 10^scale
    std::size_t kept = 0;
    bool anyDigit = false;
    bool inFraction = false;
    bool sticky = false;
    for (; p != end; ++p) {
        const wchar_t c = *p;
        if (c == L'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!IsDigit(c)) {
            break;
        }
        anyDigit = true;
        if (kept == 0 && c == L'0') {
            scale -= inFraction ? 1 : 0;
        } else if (kept < kKeptDigits) {
            buf[o++] = static_cast<char>(c);
            ++kept;
            scale -= inFraction ? 1 : 0;
        } else {
            sticky = sticky || c != L'0';
            scale += inFraction ? 0 : 1;
        }
    }
    if (!anyDigit) {
        return false;
    }
    if (p != end) {
        if (*p != L'e' && *p != L'E') {
            return false;
        }
        ++p;
        bool negative = false;
        if (p != end && (*p == L'+' || *p == L'-')) {
            negative = *p == L'-';
            ++p;
        }
        if (p == end) {
            return false;
        }
        std::int64_t exponent = 0;
        for (; p != end; ++p) {
            if (!IsDigit(*p)) {
                return false;
            }
            exponent = std::min(exponent * 10 + (*p - L'0'), kExponentCap);
        }
        scale += negative ? -exponent : exponent;
    }
    if (kept == 0) {
        buf[o++] = '0';
        scale = 0;
    } else if (sticky) {
        buf[o++] = '1';
        --scale;
    }
    buf[o++] = 'e';
    const auto written =
        std::to_chars(buf + o, buf + kNumberBuffer, std::clamp(scale, -kScaleCap, kScaleCap));
    *n = static_cast<std::size_t>(written.ptr - buf);
    return true;
}

// Whether a decimal text (already matched by from_chars) is below 1 in magnitude, from the
// position of its first non-zero digit and its exponent. Only asked for out-of-range texts,
// which are either at least 1e308 or below 1e-323, so the answer tells underflow from overflow.
bool IsBelowOne(const char* p, const char* end) noexcept {
    if (p != end && *p == '-') {
        ++p;
    }
    std::int64_t magnitude = 0;  // power of ten of the first non-zero digit
    bool found = false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (found || *p != '0') {
            magnitude += found ? 1 : 0;
            found = true;
        }
    }
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            if (!found) {
                --magnitude;
                found = *p != '0';
            }
        }
    }
    std::int64_t exponent = 0;
    bool negative = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), kExponentCap);
        }
    }
    return magnitude + (negative ? -exponent : exponent) < 0;
}

bool ReadDouble(const char* first, const char* last, double* out) noexcept {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr != last) {
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        // libstdc++ reports a text that rounds to zero like one that overflows, and sets no
        // value: the first stands for the zero of its sign, the second is refused.
        if (!IsBelowOne(first, last)) {
            return false;
        }
        value = *first == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc{}) {
        return false;
    } else if (std::isnan(value) && last[-1] == ')') {
        return false;  // "nan(chars)" is not part of the grammar
    }
    *out = value;
    return true;
}

// Powers of ten that a double holds exactly.
constexpr int kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactSignificand = std::uint64_t{1} << 53;

// Reads a short decimal text in place: when its digits, taken as a whole number, are at most
// 2^53 and its decimal exponent is within +-22, both are exact doubles and one multiplication
// or division rounds their product correctly. False when the text is not of that kind, also
// for every text that is not a decimal number at all: the general path decides those. Needs
// arithmetic in double precision (no wider intermediate results).
bool ReadShortDecimal(const wchar_t* p, const wchar_t* end, double* out) noexcept {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    const bool negative = p != end && *p == L'-';  // the caller has taken a '+' off
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int significant = 0;  // digits from the first non-zero one on
    int scale = 0;        // the value is digits * 10^scale
    bool any = false;
    for (; p != end && IsDigit(*p); ++p) {
        any = true;
        significant += significant != 0 || *p != L'0' ? 1 : 0;
        digits = digits * 10 + static_cast<std::uint64_t>(*p - L'0');
    }
    if (p != end && *p == L'.') {
        for (++p; p != end && IsDigit(*p); ++p) {
            any = true;
            significant += significant != 0 || *p != L'0' ? 1 : 0;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - L'0');
            --scale;
        }
    }
    // 19 digits cannot overflow 64 bits; the exponent is refused before it grows large.
    if (!any || significant > 19) {
        return false;
    }
    if (p != end && (*p == L'e' || *p == L'E')) {
        ++p;
        const bool down = p != end && *p == L'-';
        p += p != end && (*p == L'-' || *p == L'+') ? 1 : 0;
        if (p == end) {
            return false;
        }
        int exponent = 0;
        for (; p != end && IsDigit(*p) && exponent < 1000; ++p) {
            exponent = exponent * 10 + (*p - L'0');
        }
        scale += down ? -exponent : exponent;
    }
    if (p != end || digits > kExactSignificand ||
        (digits != 0 && (scale > kExactPowers || scale < -kExactPowers))) {
        return false;
    }
    if (digits == 0) {
        *out = negative ? -0.0 : 0.0;  // whatever the exponent
        return true;
    }
    const auto d = static_cast<double>(digits);
    const double magnitude = scale >= 0 ? d * kPowersOfTen[scale] : d / kPowersOfTen[-scale];
    *out = negative ? -magnitude : magnitude;
    return true;
#else
    (void)p;
    (void)end;
    (void)out;
    return false;
#endif
}

}  // namespace

template <>
bool convert<bool>(const std::wstring& text, bool* out) {
    const wchar_t* s = text.data();
    switch (text.size()) {
        case 1:
            if (s[0] != L'0' && s[0] != L'1') {
                return false;
            }
            *out = s[0] == L'1';
            return true;
        case 4:
            if (!IsLetter(s[0], 't') || !IsLetter(s[1], 'r') || !IsLetter(s[2], 'u') ||
                !IsLetter(s[3], 'e')) {
                return false;
            }
            *out = true;
            return true;
        case 5:
            if (!IsLetter(s[0], 'f') || !IsLetter(s[1], 'a') || !IsLetter(s[2], 'l') ||
                !IsLetter(s[3], 's') || !IsLetter(s[4], 'e')) {
                return false;
            }
            *out = false;
            return true;
        default:
            return false;
    }
}

template <>
bool convert<int>(const std::wstring& text, int* out) {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == L'+' || *p == L'-')) {
        negative = *p == L'-';
        ++p;
    }
    // Leading zeros carry no value; without them more than ten digits cannot fit.
    while (end - p > 1 && *p == L'0') {
        ++p;
    }
    const auto count = end - p;
    if (count == 0 || count > 10) {
        return false;
    }
    // Read in place: a character is a digit exactly when its unsigned offset from '0' is below
    // ten, which refuses every other character, non-ASCII ones included, without narrowing.
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        const std::uint32_t digit = static_cast<std::uint32_t>(*p) - U'0';
        if (digit > 9) {
            return false;
        }
        value = value * 10 + digit;
    }
    if (value > (negative ? 2'147'483'648u : 2'147'483'647u)) {
        return false;
    }
    const auto magnitude = static_cast<std::int64_t>(value);
    *out = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

template <>
bool convert<double>(const std::wstring& text, double* out) {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    // from_chars takes no '+': drop it here, but refuse a second sign after it.
    if (p != end && *p == L'+') {
        ++p;
        if (p != end && *p == L'-') {
            return false;
        }
    }
    if (ReadShortDecimal(p, end, out)) {
        return true;
    }
    char buf[kNumberBuffer];
    const auto count = static_cast<std::size_t>(end - p);
    std::size_t n = count;
    if (count <= kNumberBuffer) {
        if (!NarrowAscii(p, count, buf)) {
            return false;
        }
    } else if (!CompactLongDecimal(p, end, buf, &n)) {
        return false;
    }
    return ReadDouble(buf, buf + n, out);
}

std::wstring convert2str(bool value) {
    return value ? std::wstring(L"true") : std::wstring(L"false");
}

std::wstring convert2str(int value) {
    char buf[16];
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    return WidenAscii(buf, written.ptr);
}

std::wstring convert2str(double value) {
    if (std::isnan(value)) {
        return std::wstring(L"nan");  // any NaN, whatever its sign and payload
    }
    char buf[32];  // the longest shortest form is 24 characters ("-2.2250738585072014e-308")
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    return WidenAscii(buf, written.ptr);
}

}  // namespace Gen
