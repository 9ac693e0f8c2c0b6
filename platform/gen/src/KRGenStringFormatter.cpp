#include "KRGenStringFormatter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr int kMaxPrecision = 99;

// Room for the longest text any clamped input makes: -DBL_MAX in fixed notation with 99
// decimals ("-" + 309 digits + "." + 99 digits); scientific and shortest texts are shorter.
constexpr std::size_t kBufferSize =
    1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + kMaxPrecision + 16;

// Room left behind a number text that has to live on the heap anyway, so that a caller
// appending a blank and a short unit ("1.250 m/s") does not reallocate.
constexpr std::size_t kRoomForUnit = 8;

__extension__ typedef unsigned __int128 Uint128;

// Fixed notation up to this precision goes through WriteFixedShort. 5^22 < 2^52, so that the
// 53-bit significand times 5^precision stays below 2^105.
constexpr int kShortFixedPrecision = 22;

constexpr std::uint64_t kPowersOfFive[kShortFixedPrecision + 1] = {
    1ULL,
    5ULL,
    25ULL,
    125ULL,
    625ULL,
    3125ULL,
    15625ULL,
    78125ULL,
    390625ULL,
    1953125ULL,
    9765625ULL,
    48828125ULL,
    244140625ULL,
    1220703125ULL,
    6103515625ULL,
    30517578125ULL,
    152587890625ULL,
    762939453125ULL,
    3814697265625ULL,
    19073486328125ULL,
    95367431640625ULL,
    476837158203125ULL,
    2384185791015625ULL,
};

// The digits of value·10^precision rounded to a whole number, half to even, as to_chars
// rounds the exact value; false when that number does not fit in 64 bits. A finite double is
// m·2^e exactly, so value·10^precision = m·5^precision·2^(e+precision): one 128-bit product
// and a shift, no approximation anywhere.
bool ScaledRounded(double value, int precision, std::uint64_t* out) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int e = (biased == 0 ? 1 : biased) - 1075;
    const Uint128 n = static_cast<Uint128>(m) * kPowersOfFive[precision];
    const int shift = e + precision;
    if (shift >= 0) {
        // n < 2^105: the shifted product fits in 64 bits only when n does and loses no bit.
        if (shift >= 64 || (n >> (64 - shift)) != 0) {
            return false;
        }
        *out = static_cast<std::uint64_t>(n) << shift;
        return true;
    }
    const int k = -shift;
    if (k > 105) {
        *out = 0;  // n < 2^105 <= half of 2^k: below one half, rounds to zero
        return true;
    }
    Uint128 q = n >> k;
    const Uint128 rest = n & ((Uint128{1} << k) - 1);
    const Uint128 half = Uint128{1} << (k - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) {
        ++q;
    }
    if ((q >> 64) != 0) {
        return false;
    }
    *out = static_cast<std::uint64_t>(q);
    return true;
}

// Fixed notation with 0 to kShortFixedPrecision decimals of a finite value whose scaled,
// rounded digits fit in 64 bits: the same text as to_chars, without its general machinery.
// Returns the end of the text, or nullptr when the value is not of that kind.
char* WriteFixedShort(double value, int precision, char* out) noexcept {
    std::uint64_t digits = 0;
    if (!ScaledRounded(value, precision, &digits)) {
        return nullptr;
    }
    char tmp[24];  // the digits backwards, padded so that one stands before the point
    int count = 0;
    do {
        tmp[count++] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    while (count <= precision) {
        tmp[count++] = '0';
    }
    char* p = out;
    if (std::signbit(value)) {
        *p++ = '-';  // to_chars keeps the sign of a value that rounds to zero: "-0.0"
    }
    for (int i = count - 1; i >= 0; --i) {
        if (i == precision - 1) {
            *p++ = '.';
        }
        *p++ = tmp[i];
    }
    return p;
}

std::wstring Widen(const char* first, const char* last) {
    const auto n = static_cast<std::size_t>(last - first);
    std::wstring out;
    if (n > out.capacity()) {
        out.reserve(n + kRoomForUnit);
    }
    out.assign(first, last);  // ASCII only: each char is its own code point
    return out;
}

}  // namespace

std::wstring KRGenStringFormatter::Format2String(double value, int precision,
                                                 boost::logic::tribool scientific) const {
    if (std::isnan(value)) {
        return L"nan";  // never "-nan": the sign of a NaN carries no meaning here
    }
    if (std::isinf(value)) {
        return value < 0 ? L"-inf" : L"inf";
    }
    char buf[kBufferSize];
    const int clamped = std::clamp(precision, 0, kMaxPrecision);
    if (!scientific && clamped <= kShortFixedPrecision) {
        if (char* end = WriteFixedShort(value, clamped, buf)) {
            return Widen(buf, end);
        }
    }
    std::to_chars_result res{};
    if (boost::logic::indeterminate(scientific)) {
        res = std::to_chars(buf, buf + sizeof(buf), value);
    } else {
        const std::chars_format fmt =
            scientific ? std::chars_format::scientific : std::chars_format::fixed;
        res = std::to_chars(buf, buf + sizeof(buf), value, fmt, clamped);
    }
    if (res.ec != std::errc()) {
        return {};  // cannot happen with the buffer above
    }
    return Widen(buf, res.ptr);
}
