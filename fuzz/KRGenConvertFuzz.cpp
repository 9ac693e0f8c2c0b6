// Fuzz target: every reader of canonical texts (bool, int, double, KRGenTime, KRGenTimeDiff) on
// the fuzz input as one text, and every writer on the input's first bytes as a value.
// - A refused text leaves the output exactly as preset (two different presets are tried).
// - An accepted text is ASCII without surrounding blanks; its canonical text reads back as the
//   same value, bit for bit, and is a fixed point of reading and writing.
// - bool, int and double accept exactly their grammar; a double reads as glibc's correctly
//   rounded strtod in the C locale does, and a finite text that overflows is refused.
#include "KRGenConvert.h"
#include "KRGenTime.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "KRFuzzSupport.h"
#include <locale.h>

namespace {

using KRFuzz::Escape;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

bool IsAscii(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (static_cast<std::uint32_t>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

wchar_t Lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

bool EqualsNoCase(const std::wstring& text, std::size_t from, const wchar_t* word) {
    const std::size_t n = std::wcslen(word);
    if (text.size() - from != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Lower(text[from + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// true, false, 1, 0 in any case.
bool ReferenceBool(const std::wstring& text, bool* value) {
    if (text == L"1" || text == L"0") {
        *value = text == L"1";
        return true;
    }
    if (EqualsNoCase(text, 0, L"true") || EqualsNoCase(text, 0, L"false")) {
        *value = Lower(text[0]) == L't';
        return true;
    }
    return false;
}

// [+-]digits within 32 bits.
bool ReferenceInt(const std::wstring& text, int* value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        magnitude =
            std::min<std::int64_t>(magnitude * 10 + (text[i] - L'0'), std::int64_t{1} << 40);
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// The grammar of a double text: [+-] then a decimal with optional fraction and exponent, or
// inf, infinity, nan in any case. `finite` tells the decimal form.
bool MatchesDoubleGrammar(const std::wstring& text, bool* finite) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        ++i;
    }
    *finite = false;
    if (EqualsNoCase(text, i, L"inf") || EqualsNoCase(text, i, L"infinity") ||
        EqualsNoCase(text, i, L"nan")) {
        return true;
    }
    *finite = true;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == L'.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

// What a correctly rounded strtod gives in the C locale (glibc's; on Windows mingw-w64's own,
// as the system's is not correctly rounded); false for an overflow.
bool ReferenceDouble(const std::wstring& text, double* value) {
    bool finite = false;
    if (!MatchesDoubleGrammar(text, &finite)) {
        return false;
    }
    const std::string narrow(text.begin(), text.end());  // ASCII by the grammar
    char* end = nullptr;
#if defined(_WIN32)
    const double v = __mingw_strtod(narrow.c_str(), &end);  // the program keeps the C locale
#else
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const double v = strtod_l(narrow.c_str(), &end, s_c);
#endif
    KRFUZZ_CHECK(end == narrow.c_str() + narrow.size());
    if (finite && std::isinf(v)) {
        return false;
    }
    *value = v;
    return true;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameDouble(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : SameBits(a, b);
}

// Reads `text` with two presets. Returns whether it was accepted and the value read.
template <class T, class Same>
bool ReadWithPresets(const std::wstring& text, T presetA, T presetB, T* value, Same same) {
    T a = presetA;
    T b = presetB;
    const bool okA = Gen::convert<T>(text, &a);
    const bool okB = Gen::convert<T>(text, &b);
    KRFUZZ_CHECK_MSG(okA == okB, Escape(text));
    if (!okA) {
        KRFUZZ_CHECK_MSG(same(a, presetA) && same(b, presetB),
                         "a refused text changed the output: " + Escape(text));
        return false;
    }
    KRFUZZ_CHECK_MSG(same(a, b), "the value depends on the preset: " + Escape(text));
    KRFUZZ_CHECK_MSG(IsAscii(text),
                     "a text with a character outside ASCII was accepted: " + Escape(text));
    KRFUZZ_CHECK_MSG(!IsBlank(text.front()) && !IsBlank(text.back()),
                     "blanks around a text were skipped: " + Escape(text));
    *value = a;
    return true;
}

// convert2str(v) reads back as v and is a fixed point.
template <class T, class Same>
void CheckRoundTrip(const T& v, T preset, Same same, std::size_t maxLength) {
    const std::wstring canonical = Gen::convert2str(v);
    KRFUZZ_CHECK(!canonical.empty() && canonical.size() <= maxLength && IsAscii(canonical));
    T back = preset;
    KRFUZZ_CHECK_MSG(Gen::convert<T>(canonical, &back),
                     "canonical text refused: " + Escape(canonical));
    KRFUZZ_CHECK_MSG(same(back, v), "canonical text reads as another value: " + Escape(canonical));
    KRFUZZ_CHECK_MSG(Gen::convert2str(back) == canonical, Escape(canonical));
}

bool SameTime(const KRGenTime& a, const KRGenTime& b) {
    return a.GetTicks() == b.GetTicks();
}
bool SameDiff(const KRGenTimeDiff& a, const KRGenTimeDiff& b) {
    return a.GetTimeDiff() == b.GetTimeDiff();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    const std::wstring text = input.Rest();
    if (text.empty()) {
        return 0;  // callers never pass an empty text
    }

    bool b = false;
    bool bRef = false;
    const bool bOk = ReadWithPresets<bool>(text, false, true, &b, SameBits<bool>);
    KRFUZZ_CHECK_MSG(bOk == ReferenceBool(text, &bRef) && (!bOk || b == bRef), Escape(text));
    if (bOk) {
        CheckRoundTrip<bool>(b, !b, SameBits<bool>, 5);
    }

    int i = 0;
    int iRef = 0;
    const bool iOk = ReadWithPresets<int>(text, 12345, -7, &i, SameBits<int>);
    KRFUZZ_CHECK_MSG(iOk == ReferenceInt(text, &iRef) && (!iOk || i == iRef), Escape(text));
    if (iOk) {
        CheckRoundTrip<int>(i, 99, SameBits<int>, 11);
    }

    double d = 0.0;
    double dRef = 0.0;
    const bool dOk = ReadWithPresets<double>(text, 42.5, -0.0, &d, SameBits<double>);
    const bool dRefOk = ReferenceDouble(text, &dRef);
    KRFUZZ_CHECK_MSG(dOk == dRefOk, "accepted " + std::to_string(dOk) + ", reference " +
                                        std::to_string(dRefOk) + ": " + Escape(text));
    if (dOk) {
        KRFUZZ_CHECK_MSG(SameDouble(d, dRef), "read differs from strtod: " + Escape(text));
        CheckRoundTrip<double>(d, 7.0, SameDouble, 24);
    }

    KRGenTime t(KRGenTime::eInitNull);
    if (ReadWithPresets<KRGenTime>(text, KRGenTime::FromTicks(123), KRGenTime::FromTicks(-5), &t,
                                   SameTime)) {
        CheckRoundTrip<KRGenTime>(t, KRGenTime::FromTicks(1), SameTime, 40);
    }

    KRGenTimeDiff diff;
    if (ReadWithPresets<KRGenTimeDiff>(text, KRGenTimeDiff::FromTicks(77),
                                       KRGenTimeDiff::FromTicks(-1), &diff, SameDiff)) {
        CheckRoundTrip<KRGenTimeDiff>(diff, KRGenTimeDiff::FromTicks(3), SameDiff, 40);
    }

    // The writers on the first bytes taken as raw values.
    KRFuzz::Input raw(data, size);
    CheckRoundTrip<int>(raw.Bits<int>(), 0, SameBits<int>, 11);
    KRFuzz::Input raw2(data, size);
    CheckRoundTrip<double>(raw2.Bits<double>(), 0.0, SameDouble, 24);
    KRFuzz::Input raw3(data, size);
    const auto ticks = raw3.Bits<std::int64_t>();
    CheckRoundTrip<KRGenTime>(KRGenTime::FromTicks(ticks), KRGenTime::FromTicks(0), SameTime, 40);
    CheckRoundTrip<KRGenTimeDiff>(KRGenTimeDiff::FromTicks(ticks), KRGenTimeDiff(), SameDiff, 40);
    return 0;
}
