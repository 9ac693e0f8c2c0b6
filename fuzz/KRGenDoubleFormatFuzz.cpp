// Fuzz target: the number formatter with any double, any precision and every notation, and the
// library's double formatter with the same settings on a variable.
// Input: eight bytes of double, four bytes of precision, a notation byte (0 fixed, 1
// scientific, 2 shortest), then the unit as the rest.
// - Texts are ASCII, bounded (the precision counts as 0 to 99), and have exactly the clamped
//   number of decimals; non-finite values are "nan", "inf", "-inf".
// - Every finite text reads back as a double; the shortest text is the canonical one; with
//   enough digits the text reads back as the same double.
// - The library writes the number text, then a blank and the unit when the unit is set; the
//   precision -1 counts as 0.
#include "KRGenConvert.h"
#include "KRGenStringFormatter.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueFormatter.h"

#include <boost/logic/tribool.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KRFuzzSupport.h"

namespace {

using KRFuzz::Escape;

// "-" + 309 integer digits + "." + 99 decimals.
constexpr std::size_t kMaxFixed = 1 + 309 + 1 + 99;
// "-d." + 99 decimals + "e-308".
constexpr std::size_t kMaxScientific = 3 + 99 + 5;

std::string Show(double v, std::int32_t precision, int notation) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a precision %d notation %d", v, precision, notation);
    return buf;
}

// Decimals after the '.', up to the exponent.
std::size_t Decimals(const std::wstring& text) {
    const std::size_t dot = text.find(L'.');
    if (dot == std::wstring::npos) {
        return 0;
    }
    const std::size_t e = text.find(L'e');
    return (e == std::wstring::npos ? text.size() : e) - dot - 1;
}

void CheckNumberText(double v, std::int32_t precision, int notation, const std::wstring& text) {
    const std::string what = Show(v, precision, notation) + ": " + Escape(text);
    if (std::isnan(v)) {
        KRFUZZ_CHECK_MSG(text == L"nan", what);
        return;
    }
    if (std::isinf(v)) {
        KRFUZZ_CHECK_MSG(text == (v < 0 ? L"-inf" : L"inf"), what);
        return;
    }
    for (const wchar_t c : text) {
        KRFUZZ_CHECK_MSG(
            (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.' || c == L'e', what);
    }
    double back = 0.0;
    if (!Gen::convert<double>(text, &back)) {
        // Rounded to few digits, a number near the largest double may round beyond it
        // ("-2e+308"): a display text, not a double.
        const std::string narrow(text.begin(), text.end());
        KRFUZZ_CHECK_MSG(notation == 1 && std::isinf(std::strtod(narrow.c_str(), nullptr)),
                         "does not read back: " + what);
        return;
    }
    KRFUZZ_CHECK_MSG(std::signbit(back) == std::signbit(v) || back == 0.0, what);
    const auto decimals = static_cast<std::size_t>(std::clamp(precision, 0, 99));
    switch (notation) {
        case 0:
            KRFUZZ_CHECK_MSG(text.size() <= kMaxFixed && text.find(L'e') == std::wstring::npos &&
                                 Decimals(text) == decimals,
                             what);
            if (decimals >= 17 && std::fabs(v) >= 1.0) {
                KRFUZZ_CHECK_MSG(back == v, what);
            }
            break;
        case 1:
            KRFUZZ_CHECK_MSG(text.size() <= kMaxScientific &&
                                 text.find(L'e') != std::wstring::npos &&
                                 Decimals(text) == decimals,
                             what);
            if (decimals >= 16) {
                KRFUZZ_CHECK_MSG(back == v, what);
            }
            break;
        default:
            KRFUZZ_CHECK_MSG(text == Gen::convert2str(v), what);
            KRFUZZ_CHECK_MSG(std::memcmp(&back, &v, sizeof v) == 0, what);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    const auto v = input.Bits<double>();
    const auto precision = input.Bits<std::int32_t>();
    const int notation = input.Byte() % 3;
    const std::wstring unit = input.Rest();

    const boost::logic::tribool scientific =
        notation == 2 ? boost::logic::tribool(boost::logic::indeterminate)
                      : boost::logic::tribool(notation == 1);
    const KRGenStringFormatter formatter;
    const std::wstring text = formatter.Format2String(v, precision, scientific);
    CheckNumberText(v, precision, notation, text);
    KRFUZZ_CHECK(formatter.Format2String(v, precision, scientific) == text);

    // The library: precision -1 counts as 0, the notation is the variable's flag.
    const bool bScientific = notation == 1;
    Stv::Properties properties(L"x", L"", static_cast<Stv::EScope>(1), Stv::eVtDouble, unit,
                               Stv::Notation(precision, bScientific), true, true);
    const KRStvUserDefinedVariable variable(properties);
    std::wstring expected =
        formatter.Format2String(v, precision == -1 ? 0 : precision, bScientific);
    if (!unit.empty()) {
        expected += L" " + unit;
    }
    const KRStvValue value(Stv::eVtDouble, Gen::convert2str(v));
    const std::wstring shown =
        KRStvValueFormatterContainer::Instance()->Format(0, &variable, value);
    KRFUZZ_CHECK_MSG(shown == expected, Show(v, precision, notation) + ": " + Escape(shown) +
                                            " instead of " + Escape(expected));
    const KRStvValueFormatterDouble own;
    KRFUZZ_CHECK(own.Format(&variable, value) == expected);
    return 0;
}
