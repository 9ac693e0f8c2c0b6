// Payloads, per-type defaults, readers and the normalising utility.
#include "KRGenConvert.h"
#include "KRGenTime.h"
#include "KRStvValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "values/KRStvValueDetail.h"
#include "values/KRStvValueTypes.h"

// All of these are constant-initialised: they exist before any code of the library runs,
// so other static initialisers may read them in any order.
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_ValueUnitInvalid{};
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_PhysTypeInvalid{};
KRGEN_CONSTINIT_TEXT const std::wstring Stv::g_PhysUnitInvalid{};

KRGEN_CONSTINIT_TEXT const std::wstring KRStvValueTypeTraits<Stv::eVtString>::ms_tDefault{};
constinit const KRGenTime KRStvValueTypeTraits<Stv::eVtTime>::ms_tDefault{KRGenTime::eInitNull};
constinit const KRGenTimeDiff KRStvValueTypeTraits<Stv::eVtDuration>::ms_tDefault{};
KRGEN_CONSTINIT_TEXT const std::wstring KRStvValueTypeTraits<Stv::eVtStringFree>::ms_tDefault{};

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
    return VisitValueType(
        type, [&](auto tag) { return NormaliseAs<decltype(tag)::value>(text, out); },
        [] { return false; });
}

std::wstring StoredText(EValueType type, const std::wstring& text) {
    if (IsStoredUnchanged(type, text)) {
        return text;
    }
    // The canonical text is built straight into the result: no move through a temporary.
    return VisitValueType(
        type, [&](auto tag) { return StoredAs<decltype(tag)::value>(text); },
        [] { return std::wstring(); });  // an unknown type stores the empty payload
}

}  // namespace Stv::detail

bool KRStvValueData::operator<(const KRStvValueData& other) const noexcept {
    return Stv::detail::CompareText(m_str, other.m_str) < 0;
}

bool KRStvValueDataConvert<Stv::eVtBool>::Convert(const KRStvValueData& data, bool* out) {
    return Stv::detail::ReadPayload<Stv::eVtBool>(data, out);
}

bool KRStvValueDataConvert<Stv::eVtInt>::Convert(const KRStvValueData& data, int* out) {
    return Stv::detail::ReadPayload<Stv::eVtInt>(data, out);
}

bool KRStvValueDataConvert<Stv::eVtDouble>::Convert(const KRStvValueData& data, double* out) {
    return Stv::detail::ReadPayload<Stv::eVtDouble>(data, out);
}

bool KRStvValueDataConvert<Stv::eVtTime>::Convert(const KRStvValueData& data, KRGenTime* out) {
    return Stv::detail::ReadPayload<Stv::eVtTime>(data, out);
}

bool KRStvValueDataConvert<Stv::eVtDuration>::Convert(const KRStvValueData& data,
                                                      KRGenTimeDiff* out) {
    return Stv::detail::ReadPayload<Stv::eVtDuration>(data, out);
}

bool KRStvValueDataConvert<Stv::eVtIntOrNone>::Convert(const KRStvValueData& data, int* out) {
    return Stv::detail::ReadPayload<Stv::eVtIntOrNone>(data, out);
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
