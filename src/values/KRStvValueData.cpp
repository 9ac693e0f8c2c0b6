// Payloads, per-type defaults, readers and the normalising utility.
#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValue.h"
#include "KRStvValueDetail.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// All of these are constant-initialised: they exist before any code of the library runs,
// so other static initialisers may read them in any order.
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_ValueUnitInvalid{};
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_PhysTypeInvalid{};
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_PhysUnitInvalid{};

KRGEN_CONSTINIT_TEXT const std::wstring KRStvValueTypeTraits<3>::ms_tDefault{};
constinit const KRGenTime KRStvValueTypeTraits<4>::ms_tDefault{KRGenTime::eInitNull};
constinit const KRGenTimeDiff KRStvValueTypeTraits<5>::ms_tDefault{};
KRGEN_CONSTINIT_TEXT const std::wstring KRStvValueTypeTraits<6>::ms_tDefault{};

namespace {

// The UTF-16 code units of a text of 32-bit code points, one at a time, without building a
// copy. A code point from U+10000 to U+10FFFF yields its surrogate pair; every other number
// (lone surrogates, and numbers above U+10FFFF, which sort after every code unit) yields
// itself. -1 marks the end and sorts first, so a proper prefix sorts before the longer text.
class Utf16Units {
public:
    Utf16Units(const wchar_t* first, const wchar_t* last) noexcept : m_p(first), m_end(last) {}

    std::int64_t Next() noexcept {
        if (m_iLow != 0) {
            const std::int64_t low = m_iLow;
            m_iLow = 0;
            return low;
        }
        if (m_p == m_end) {
            return -1;
        }
        const auto c = static_cast<std::uint32_t>(*m_p++);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const std::uint32_t v = c - 0x10000;
            m_iLow = 0xDC00 | (v & 0x3FF);
            return 0xD800 | (v >> 10);
        }
        return c;
    }

private:
    const wchar_t* m_p;
    const wchar_t* m_end;
    std::uint32_t m_iLow = 0;  // a pending low surrogate (never 0)
};

using Unit = std::make_unsigned_t<wchar_t>;

// Reads the payload as T: the default for an empty text (false), else Gen's parse.
template <class T>
bool ReadNative(const KRStvValueData& data, T* out, const T& emptyDefault) {
    if (out == nullptr) {
        return false;
    }
    if (data.m_str.empty()) {
        *out = emptyDefault;
        return false;
    }
    return Gen::convert<T>(data.m_str, out);
}

// Parses `text` into a variable set to `preset` (or sets it to `emptyDefault` for the empty
// text) and writes the variable's canonical text, parsed or not.
template <class T>
bool NormaliseAs(const std::wstring& text, const T& preset, const T& emptyDefault,
                 std::wstring* out) {
    T v = preset;
    bool ok = false;
    if (text.empty()) {
        v = emptyDefault;
    } else {
        ok = Gen::convert<T>(text, &v);
    }
    if (out != nullptr) {
        *out = Gen::convert2str(v);  // a fresh text moved in: no half-written payload
    }
    return ok;
}

// What NormaliseAs writes for a text known not to be empty, returned instead of assigned: the
// canonical text of the variable set to `preset` after the parse, whether or not it read.
template <class T>
std::wstring CanonicalOf(const std::wstring& text, const T& preset) {
    T v = preset;
    Gen::convert<T>(text, &v);
    return Gen::convert2str(v);
}

}  // namespace

namespace Stv::detail {

int CompareTextFromSurrogates(const std::wstring& a, const std::wstring& b,
                              std::size_t i) noexcept {
    const auto ca = static_cast<Unit>(a[i]);
    const auto cb = static_cast<Unit>(b[i]);
    Utf16Units ua(a.data() + i, a.data() + a.size());
    Utf16Units ub(b.data() + i, b.data() + b.size());
    for (;;) {
        const std::int64_t ua16 = ua.Next();
        const std::int64_t ub16 = ub.Next();
        if (ua16 != ub16) {
            return ua16 < ub16 ? -1 : 1;
        }
        if (ua16 < 0) {
            break;
        }
    }
    // The same UTF-16 sequence spelt differently: the raw code points decide.
    return ca < cb ? -1 : 1;
}

bool NormaliseText(EValueType type, const std::wstring& text, std::wstring* out) {
    switch (type) {
        case eVtBool:
            return NormaliseAs<bool>(text, false, KRStvValueTypeTraits<0>::ms_tDefault, out);
        case eVtInt:
            return NormaliseAs<int>(text, 0, KRStvValueTypeTraits<1>::ms_tDefault, out);
        case eVtDouble:
            return NormaliseAs<double>(text, 0.0, KRStvValueTypeTraits<2>::ms_tDefault, out);
        case eVtString:
        case eVtStringFree:
            if (out != nullptr) {
                *out = text;  // std::basic_string assignment has no effect when it throws
            }
            return true;
        case eVtTime:
            return NormaliseAs<KRGenTime>(text, KRGenTime(KRGenTime::eInitNull),
                                          KRStvValueTypeTraits<4>::ms_tDefault, out);
        case eVtDuration:
            return NormaliseAs<KRGenTimeDiff>(text, KRGenTimeDiff(),
                                              KRStvValueTypeTraits<5>::ms_tDefault, out);
        case eVtIntOrNone:
            return NormaliseAs<int>(text, 0, KRStvValueTypeTraits<7>::ms_tDefault, out);
        default:
            return false;
    }
}

std::wstring StoredText(EValueType type, const std::wstring& text) {
    if (IsStoredUnchanged(type, text)) {
        return text;
    }
    // The canonical text is built straight into the result: no move through a temporary.
    switch (type) {
        case eVtBool:
            return CanonicalOf<bool>(text, false);
        case eVtInt:
        case eVtIntOrNone:
            return CanonicalOf<int>(text, 0);
        case eVtDouble:
            return CanonicalOf<double>(text, 0.0);
        case eVtTime:
            return CanonicalOf<KRGenTime>(text, KRGenTime(KRGenTime::eInitNull));
        case eVtDuration:
            return CanonicalOf<KRGenTimeDiff>(text, KRGenTimeDiff());
        default:
            return std::wstring();  // an unknown type stores the empty payload
    }
}

}  // namespace Stv::detail

bool KRStvValueData::operator<(const KRStvValueData& other) const noexcept {
    return Stv::detail::CompareText(m_str, other.m_str) < 0;
}

bool KRStvValueDataConvert<0>::Convert(const KRStvValueData& data, bool* out) {
    return ReadNative<bool>(data, out, KRStvValueTypeTraits<0>::ms_tDefault);
}

bool KRStvValueDataConvert<1>::Convert(const KRStvValueData& data, int* out) {
    return ReadNative<int>(data, out, KRStvValueTypeTraits<1>::ms_tDefault);
}

bool KRStvValueDataConvert<2>::Convert(const KRStvValueData& data, double* out) {
    return ReadNative<double>(data, out, KRStvValueTypeTraits<2>::ms_tDefault);
}

bool KRStvValueDataConvert<4>::Convert(const KRStvValueData& data, KRGenTime* out) {
    return ReadNative<KRGenTime>(data, out, KRStvValueTypeTraits<4>::ms_tDefault);
}

bool KRStvValueDataConvert<5>::Convert(const KRStvValueData& data, KRGenTimeDiff* out) {
    return ReadNative<KRGenTimeDiff>(data, out, KRStvValueTypeTraits<5>::ms_tDefault);
}

bool KRStvValueDataConvert<7>::Convert(const KRStvValueData& data, int* out) {
    return ReadNative<int>(data, out, KRStvValueTypeTraits<7>::ms_tDefault);
}

bool KRStvValueDataUtil::IsType(Stv::EValueType type, const KRStvValueData& data) {
    if (type == Stv::eVtInvalid || data.m_str.empty()) {
        return true;
    }
    // Testing only: nothing is written, so no canonical text is built.
    return Stv::detail::NormaliseText(type, data.m_str, nullptr);
}

bool KRStvValueDataUtil::ConvertToType(Stv::EValueType type, const KRStvValueData& data,
                                       KRStvValueData* out) {
    return Stv::detail::NormaliseText(type, data.m_str, out != nullptr ? &out->m_str : nullptr);
}

KRStvValueData KRStvValueDataUtil::ConvertToType(Stv::EValueType type, const KRStvValueData& data) {
    return KRStvValueData(Stv::detail::StoredText(type, data.m_str));
}
