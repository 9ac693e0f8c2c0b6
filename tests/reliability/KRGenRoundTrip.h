// Round trips of the canonical number texts, shared by the sampled test and the exhaustive run:
// convert(convert2str(v)) must give back v bit for bit, for 32-bit integers and for floats
// widened to double. Each check returns false on the first value that does not come back.
#ifndef KRGEN_ROUNDTRIP_H_
#define KRGEN_ROUNDTRIP_H_

#include "KRGenConvert.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace KRRoundTrip {

inline bool IntComesBack(std::int32_t v) {
    int back = v == 0 ? 1 : 0;  // a preset the value cannot hide behind
    return Gen::convert<int>(Gen::convert2str(v), &back) && back == v;
}

// The float with these bits, widened to double; NaNs come back as some NaN (their payload is
// not kept), every other value with the same bits.
inline bool FloatComesBack(std::uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    const double v = f;
    const std::wstring text = Gen::convert2str(v);
    double back = v == 1.0 ? 2.0 : 1.0;
    if (!Gen::convert<double>(text, &back)) {
        return false;
    }
    if (v != v) {
        return back != back;
    }
    return std::memcmp(&back, &v, sizeof v) == 0;
}

}  // namespace KRRoundTrip

#endif  // KRGEN_ROUNDTRIP_H_
