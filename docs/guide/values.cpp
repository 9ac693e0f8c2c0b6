// Value types: the canonical text a value holds, what the empty value reads as, the typed order.
#include "KRStv.h"

#include <clocale>
#include <cwchar>
#include <string>

namespace {

std::wstring Quoted(const std::wstring& text) {
    return L'"' + text + L'"';
}

// The text a value of `type` holds when it is made from `text`, and whether the text reads as
// the type at all (a text that does not keeps what the parse left: 0, false, the epoch, ...).
void ShowCanonical(Stv::EValueType type, const std::wstring& text) {
    const KRStvValue value(type, text);
    const bool reads = KRStvValueDataUtil::IsType(type, KRStvValueData(text));
    std::wprintf(L"%2d %-32ls -> %ls%ls\n", static_cast<int>(type), Quoted(text).c_str(),
                 Quoted(value.GetAsString()).c_str(), reads ? L"" : L"  (does not read)");
}

// What the empty value reads as: the canonical text of the type's default.
void ShowEmpty(Stv::EValueType type) {
    KRStvValueData readsAs;
    KRStvValueDataUtil::ConvertToType(type, KRStvValueData(), &readsAs);
    std::wprintf(L"%2d empty reads as %ls\n", static_cast<int>(type),
                 Quoted(readsAs.m_str).c_str());
}

void ShowLess(Stv::EValueType typeA, const wchar_t* a, Stv::EValueType typeB, const wchar_t* b) {
    const bool less = KRStvValue(typeA, a) < KRStvValue(typeB, b);
    std::wprintf(L"(%d, %ls) < (%d, %ls): %ls\n", static_cast<int>(typeA), Quoted(a).c_str(),
                 static_cast<int>(typeB), Quoted(b).c_str(), less ? L"true" : L"false");
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");

    ShowCanonical(Stv::eVtBool, L"TRUE");
    ShowCanonical(Stv::eVtBool, L"0");
    ShowCanonical(Stv::eVtInt, L"+042");
    ShowCanonical(Stv::eVtInt, L"4x");
    ShowCanonical(Stv::eVtDouble, L"6.02E23");
    ShowCanonical(Stv::eVtDouble, L".5");
    ShowCanonical(Stv::eVtDouble, L"1,5");
    ShowCanonical(Stv::eVtString, L" kept as it is ");
    ShowCanonical(Stv::eVtTime, L"2026-12-22 17:30:00.250+01:00");
    ShowCanonical(Stv::eVtTime, L"2026-02-30T00:00:00");
    ShowCanonical(Stv::eVtDuration, L"26:03:04");
    ShowCanonical(Stv::eVtDuration, L"-2.03:04:05.5");
    ShowCanonical(Stv::eVtStringFree, L"anything");
    ShowCanonical(Stv::eVtIntOrNone, L"-7");
    ShowCanonical(Stv::eVtInvalid, L"+042");

    // The empty text stays empty in a value of every type; it reads as the type's default.
    for (int type = Stv::eVtBool; type <= Stv::eVtIntOrNone; ++type) {
        ShowEmpty(static_cast<Stv::EValueType>(type));
    }

    ShowLess(Stv::eVtInt, L"9", Stv::eVtInt, L"10");            // numbers, not texts
    ShowLess(Stv::eVtString, L"B", Stv::eVtString, L"a");       // UTF-16 code units
    ShowLess(Stv::eVtIntOrNone, L"", Stv::eVtIntOrNone, L"0");  // empty is -1, "none"
    ShowLess(Stv::eVtInt, L"", Stv::eVtInt, L"0");              // empty is 0: equivalent
    ShowLess(Stv::eVtDuration, L"-00:00:01", Stv::eVtDuration, L"00:00:00");
    ShowLess(Stv::eVtDouble, L"nan", Stv::eVtDouble, L"1");  // NaN is unordered
    ShowLess(Stv::eVtDouble, L"1", Stv::eVtDouble, L"nan");
    ShowLess(Stv::eVtDouble, L"99", Stv::eVtString, L"1");  // by type number first
    return 0;
}
