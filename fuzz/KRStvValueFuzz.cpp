// Fuzz target: typed values of every type number made from fuzz texts.
// Input: texts separated by the raw byte 0x0A, each preceded by one byte that picks the type.
// - Every constructor and MakeStvValue agree; the type is stored as passed and the payload is
//   KRStvValueDataUtil::ConvertToType of the text.
// - The canonical text is a fixed point for every type:
//   ConvertToType(t, ConvertToType(t, x)) == ConvertToType(t, x); a canonical text of a
//   non-text type reads as its type, and making a value from a value's text gives it back.
// - CheckText of a variable of the type decides as IsType, the value's constructor and the
//   type's checker in turn, and sets the same value (or leaves it alone when unreadable).
// - operator< is a strict weak order on all values made (each text is also made as every type
//   0 to 7, so that most pairs share a type); IsLessFast is a strict total order agreeing
//   with ==; texts of types 3 and 6 that are not less either way are equal.
//   A double value that reads as NaN is unordered against every value by design; it is kept
//   out of the check of the transitivity of incomparability (and only there).
// - The order of canonical texts, wherever it decides, gives what reading both texts gives:
//   for every pair of the fuzz texts and of their canonical forms, as every ordered type.
#include "KRGenConvert.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KRFuzzSupport.h"
#include "values/KRStvValueOrder.h"

// The library's private members, for checking the raw ordering.
struct KRStvValueAccess {
    static bool IsLessFast(const KRStvValue& a, const KRStvValue& b) { return a.IsLessFast(b); }
};

namespace {

using KRFuzz::Escape;
using Stv::EValueType;

constexpr std::size_t kMaxTexts = 4;

// Every value type, eVtInvalid, and numbers that name no type, from the library's own list.
EValueType PickType(std::uint8_t b) {
    static const std::vector<std::int32_t> s_types = [] {
        // In the order of the committed corpus: -1, the types, then the numbers without one.
        std::vector<std::int32_t> types = {Stv::eVtInvalid};
        types.insert(types.end(), Stv::GetValueTypes().begin(), Stv::GetValueTypes().end());
        const std::int32_t end = Stv::GetValueTypeEnd();
        for (const std::int32_t other : {end, end + 1, Stv::eVtInvalid - 1, INT_MIN, INT_MAX}) {
            types.push_back(other);
        }
        return types;
    }();
    return static_cast<EValueType>(s_types[b % s_types.size()]);
}

std::string Show(const KRStvValue& v) {
    return "(" + std::to_string(v.GetType()) + ", \"" + Escape(v.GetAsString()) + "\")";
}

bool IsValueType(EValueType t) {
    const Stv::ValueTypeList types = Stv::GetValueTypes();
    return std::find(types.begin(), types.end(), t) != types.end();
}

bool IsTextType(EValueType t) {
    return Stv::detail::IsTextType(t);
}

bool IsNonTextType(EValueType t) {
    return IsValueType(t) && !IsTextType(t);
}

bool ReadsAsNaN(const KRStvValue& v) {
    if (v.GetType() != Stv::eVtDouble || v.IsEmpty()) {
        return false;
    }
    double d = 0.0;
    Gen::convert<double>(v.GetAsString(), &d);
    return std::isnan(d);
}

// CheckText against the road of three calls, on a variable that refuses something: a range of
// 1 to 5 for a double, a closed list otherwise.
void CheckCheckText(EValueType type, const std::wstring& text) {
    KRStvUserDefinedVariable variable(
        Stv::Properties(L"v", L"", static_cast<Stv::EScope>(1), type, true, false));
    if (type == Stv::eVtDouble) {
        variable.SetPredefinitionType(Stv::ePredefTypeRange);
        variable.SetRange(Stv::Range(1.0, 5.0));
    } else {
        variable.SetPredefinitionType(Stv::ePredefTypeList);
        variable.SetPredefinedString({L"Auto", L"0", L"true"});
    }
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    const bool readable = KRStvValueDataUtil::IsType(type, KRStvValueData(text));
    const KRStvValue made(type, text);
    const Stv::ECheckResult expected = !readable ? Stv::eCheckUnreadable
                                       : checkers->GetChecker(type)->Check(&variable, made)
                                           ? Stv::eCheckAccepted
                                           : Stv::eCheckNotAllowed;
    const KRStvValue before(Stv::eVtString, L"before");
    KRStvValue value = before;
    const Stv::ECheckResult result = checkers->CheckText(&variable, text, &value);
    KRFUZZ_CHECK_MSG(result == expected, "CheckText " + std::to_string(result) + " for " +
                                             std::to_string(expected) + ": " + Show(made));
    KRFUZZ_CHECK_MSG(value == (readable ? made : before), Show(value) + " for " + Show(made));
    KRFUZZ_CHECK(checkers->CheckText(&variable, text, nullptr) == expected);
}

KRStvValue Make(EValueType type, const std::wstring& text) {
    const KRStvValue byCopy(type, text);
    std::wstring moved = text;
    const KRStvValue byMove(type, std::move(moved));
    KRFUZZ_CHECK_MSG(moved.empty(), "the moved text was not taken: " + Show(byCopy));
    KRFUZZ_CHECK_MSG(byCopy == byMove, Show(byCopy) + " vs " + Show(byMove));
    KRFUZZ_CHECK(KRStvValue::MakeStvValue(type, text) == byCopy);
    KRFUZZ_CHECK(KRStvValue::MakeStvValue(type, std::wstring(text)) == byCopy);
    KRStvValue out(Stv::eVtString, L"previous");
    KRFUZZ_CHECK(KRStvValue::MakeStvValue(type, text, &out) && out == byCopy);

    KRFUZZ_CHECK(byCopy.GetType() == type);
    const KRStvValueData data(text);
    std::wstring expected;
    if (type == Stv::eVtInvalid || text.empty() || IsTextType(type)) {
        expected = text;
    } else if (IsNonTextType(type)) {
        expected = KRStvValueDataUtil::ConvertToType(type, data).m_str;
    }
    KRFUZZ_CHECK_MSG(byCopy.GetAsString() == expected, Show(byCopy) + " from " + Escape(text));
    KRFUZZ_CHECK(byCopy.IsEmpty() == expected.empty());

    // Making a value from a value's text changes nothing.
    KRFUZZ_CHECK_MSG(KRStvValue(type, byCopy.GetAsString()) == byCopy, Show(byCopy));
    return byCopy;
}

void CheckFixedPoint(const std::wstring& text) {
    const KRStvValueData data(text);
    std::vector<std::int32_t> numbers = {Stv::eVtInvalid - 1, Stv::eVtInvalid};
    numbers.insert(numbers.end(), Stv::GetValueTypes().begin(), Stv::GetValueTypes().end());
    numbers.push_back(Stv::GetValueTypeEnd());
    numbers.push_back(Stv::GetValueTypeEnd() + 1);
    for (const std::int32_t n : numbers) {
        const auto type = static_cast<EValueType>(n);
        const KRStvValueData once = KRStvValueDataUtil::ConvertToType(type, data);
        const KRStvValueData twice = KRStvValueDataUtil::ConvertToType(type, once);
        KRFUZZ_CHECK_MSG(once == twice, "type " + std::to_string(n) + ": \"" + Escape(text) +
                                            "\" -> \"" + Escape(once.m_str) + "\" -> \"" +
                                            Escape(twice.m_str) + "\"");

        KRStvValueData out(L"untouched");
        const bool ok = KRStvValueDataUtil::ConvertToType(type, data, &out);
        const bool isType = KRStvValueDataUtil::IsType(type, data);
        if (type == Stv::eVtInvalid || (!IsTextType(type) && !IsNonTextType(type))) {
            KRFUZZ_CHECK(!ok && out.m_str == L"untouched");
            KRFUZZ_CHECK(isType == (type == Stv::eVtInvalid || text.empty()));
            continue;
        }
        if (IsTextType(type)) {
            KRFUZZ_CHECK(ok && isType && out == data);
            continue;
        }
        KRFUZZ_CHECK(!out.m_str.empty());
        KRFUZZ_CHECK(ok == (!text.empty() && isType));
        KRFUZZ_CHECK(text.empty() || out == once);
        // The canonical text always reads as its type.
        KRFUZZ_CHECK_MSG(KRStvValueDataUtil::IsType(type, out),
                         "type " + std::to_string(n) + ": canonical \"" + Escape(out.m_str) +
                             "\" does not read");
        KRStvValueData again;
        KRFUZZ_CHECK(KRStvValueDataUtil::ConvertToType(type, out, &again) && again == out);
    }
}

void CheckOrder(const std::vector<KRStvValue>& values) {
    const std::size_t n = values.size();
    std::vector<std::vector<char>> less(n, std::vector<char>(n));
    std::vector<std::vector<char>> fast(n, std::vector<char>(n));
    std::vector<char> nan(n);
    for (std::size_t i = 0; i < n; ++i) {
        nan[i] = ReadsAsNaN(values[i]);
        for (std::size_t j = 0; j < n; ++j) {
            less[i][j] = values[i] < values[j];
            fast[i][j] = KRStvValueAccess::IsLessFast(values[i], values[j]);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const KRStvValue& a = values[i];
        KRFUZZ_CHECK_MSG(!less[i][i], "a < a for " + Show(a));
        KRFUZZ_CHECK_MSG(!fast[i][i], "IsLessFast(a, a) for " + Show(a));
        for (std::size_t j = 0; j < n; ++j) {
            const KRStvValue& b = values[j];
            KRFUZZ_CHECK_MSG(!(less[i][j] && less[j][i]), Show(a) + " and " + Show(b));
            // The derived relations follow from < and ==.
            KRFUZZ_CHECK((a > b) == static_cast<bool>(less[j][i]));
            KRFUZZ_CHECK((a <= b) == !less[j][i]);
            KRFUZZ_CHECK((a != b) == !(a == b));
            // The raw ordering is total and agrees with ==.
            KRFUZZ_CHECK_MSG(static_cast<bool>(fast[i][j] || fast[j][i]) == (a != b),
                             Show(a) + " and " + Show(b));
            KRFUZZ_CHECK(!(fast[i][j] && fast[j][i]));
            if (a.GetType() != b.GetType()) {
                KRFUZZ_CHECK(static_cast<bool>(less[i][j]) == (a.GetType() < b.GetType()));
            }
            if (a.GetType() == b.GetType() && IsTextType(a.GetType()) && !less[i][j] &&
                !less[j][i]) {
                KRFUZZ_CHECK_MSG(a == b,
                                 "distinct texts are equivalent: " + Show(a) + " and " + Show(b));
            }
            // Across types the order is that of the type numbers (checked above), so the
            // transitivity of < and of incomparability is left to check within one type.
            if (a.GetType() != b.GetType()) {
                continue;
            }
            for (std::size_t k = 0; k < n; ++k) {
                const KRStvValue& c = values[k];
                if (c.GetType() != a.GetType()) {
                    continue;
                }
                if (less[i][j] && less[j][k]) {
                    KRFUZZ_CHECK_MSG(less[i][k], "not transitive: " + Show(a) + " < " + Show(b) +
                                                     " < " + Show(c));
                }
                if (fast[i][j] && fast[j][k]) {
                    KRFUZZ_CHECK(fast[i][k]);
                }
                const bool abEquivalent = !less[i][j] && !less[j][i];
                const bool bcEquivalent = !less[j][k] && !less[k][j];
                if (abEquivalent && bcEquivalent && !nan[j]) {
                    KRFUZZ_CHECK_MSG(!less[i][k] && !less[k][i],
                                     "incomparability not transitive: " + Show(a) + " ~ " +
                                         Show(b) + " ~ " + Show(c));
                }
            }
        }
    }
}

void CheckCanonicalOrder(const std::vector<std::wstring>& texts) {
    for (const EValueType type :
         {Stv::eVtInt, Stv::eVtDouble, Stv::eVtTime, Stv::eVtDuration, Stv::eVtIntOrNone}) {
        std::vector<std::wstring> all = texts;
        for (const std::wstring& t : texts) {
            all.push_back(KRStvValueDataUtil::ConvertToType(type, KRStvValueData(t)).m_str);
        }
        for (const std::wstring& a : all) {
            for (const std::wstring& b : all) {
                const Stv::detail::EOrderResult fast = Stv::detail::LessCanonical(type, a, b);
                if (fast == Stv::detail::EOrderResult::eUnknown) {
                    continue;
                }
                KRFUZZ_CHECK_MSG(
                    (fast == Stv::detail::EOrderResult::eLess) == Stv::detail::LessRead(type, a, b),
                    "type " + std::to_string(type) + ": \"" + Escape(a) + "\" < \"" + Escape(b) +
                        "\"");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KRFuzz::Input input(data, size);
    std::vector<KRStvValue> values;
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < kMaxTexts && !input.AtEnd(); ++i) {
        const EValueType type = PickType(input.Byte());
        const std::wstring text = input.Text(0x0A);
        texts.push_back(text);
        CheckFixedPoint(text);
        CheckCheckText(type, text);
        values.push_back(Make(type, text));
        for (const EValueType t : Stv::GetValueTypes()) {
            if (t != type) {
                values.push_back(Make(t, text));
            }
        }
    }
    CheckOrder(values);
    CheckCanonicalOrder(texts);
    return 0;
}
