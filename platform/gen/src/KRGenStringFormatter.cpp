#include "KRGenStringFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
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
    std::to_chars_result res{};
    if (boost::logic::indeterminate(scientific)) {
        res = std::to_chars(buf, buf + sizeof(buf), value);
    } else {
        const int clamped = std::clamp(precision, 0, kMaxPrecision);
        const std::chars_format fmt =
            scientific ? std::chars_format::scientific : std::chars_format::fixed;
        res = std::to_chars(buf, buf + sizeof(buf), value, fmt, clamped);
    }
    if (res.ec != std::errc()) {
        return {};  // cannot happen with the buffer above
    }
    return Widen(buf, res.ptr);
}
