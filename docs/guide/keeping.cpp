// Keeping accepted values by key: the payload goes into a value container under a handle of
// its own, and the key mapping relates (variable handle, value key) to that handle.
#include "KRStv.h"

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr auto kScope = static_cast<Stv::EScope>(1);

// An incoming value: its key (here the number of the line it came on), the variable, the text.
struct Input {
    std::int32_t key;
    std::int32_t hstv;
    const wchar_t* text;
};

void ShowEntries(const wchar_t* what, const std::vector<KRStvKeyMappingEntry>& entries) {
    std::wprintf(L"%-26ls", what);
    for (const KRStvKeyMappingEntry& entry : entries) {
        std::wprintf(L" (%d, %d) -> %d", entry.m_hstv, entry.m_hstvValueKey, entry.m_hstvValue);
    }
    std::wprintf(L"\n");
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    KRStvStorageVariableContainer stvs;
    Stv::Properties temperature(L"Temperature", L"", kScope, Stv::eVtDouble, L"°C",
                                Stv::Notation(1, false), true, false);
    temperature.m_ePredefType = Stv::ePredefTypeRange;
    temperature.m_range = Stv::Range(-40.0, 125.0);
    const std::int32_t hTemperature =
        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(temperature));
    const std::int32_t hPumps = stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(L"Pumps", L"", kScope, Stv::eVtInt, true, true)));

    // Check each text; keep what is accepted: payload in the value container, its handle in
    // the key mapping under (variable, key).
    const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
    KRStvValueContainer values;
    KRStvKeyMapping mapping;
    const Input inputs[] = {{1, hTemperature, L"21.5"}, {2, hPumps, L"+3"},
                            {3, hTemperature, L"130"},  {4, hTemperature, L"-4e1"},
                            {5, hPumps, L"two"},        {6, hPumps, L"2"}};
    for (const Input& input : inputs) {
        KRStvValue value;
        const Stv::ECheckResult result =
            checkers->CheckText(stvs.GetStv(input.hstv), input.text, &value);
        if (result == Stv::eCheckAccepted) {
            const std::int32_t hValue = values.Add(KRStvValueData(value.GetAsString()));
            mapping.Add(input.hstv, input.key, hValue);
        }
        std::wprintf(L"line %d: \"%ls\" %ls\n", input.key, input.text,
                     result == Stv::eCheckAccepted ? L"kept" : L"refused");
    }

    // Back by key: the value handle, the payload, a value of the variable's type, its display.
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    for (const std::int32_t key : {1, 3, 4}) {
        const std::int32_t hValue = mapping.Get(hTemperature, key);
        const KRStvValueData kept = values.Get(hValue);  // the empty payload for -1
        const KRStvStorageVariable* stv = stvs.GetStv(hTemperature);
        const KRStvValue value(stv->GetValueType(), kept.m_str);
        std::wprintf(L"Temperature, key %d: value handle %2d, payload \"%ls\", shown \"%ls\"\n",
                     key, hValue, kept.m_str.c_str(), formatters->Format(0, stv, value).c_str());
    }

    // Selections by one field come in the order in which the entries were added.
    ShowEntries(L"GetEntriesHstv(Pumps)", mapping.GetEntriesHstv(hPumps));
    ShowEntries(L"GetEntriesHstvValueKey(4)", mapping.GetEntriesHstvValueKey(4));
    ShowEntries(L"GetEntriesHstvValue(1)", mapping.GetEntriesHstvValue(1));

    // One entry per (variable, key): a second Add for the pair is refused.
    const bool again = mapping.Add(hPumps, 2, 99);
    std::wprintf(L"Add(Pumps, 2) again %d, Get(Pumps, 2) %d, Has(Pumps, 5) %d\n", again,
                 mapping.Get(hPumps, 2), mapping.Has(hPumps, 5));

    // Forgetting a value: the entry and the payload are removed separately.
    const std::int32_t hValue = mapping.Get(hPumps, 6);
    const bool removed = mapping.Remove(hPumps, 6);
    const bool deleted = values.Delete(hValue);
    std::wprintf(L"Remove(Pumps, 6) %d, Delete(%d) %d, Get(Pumps, 6) %d, %zu payloads left\n",
                 removed, hValue, deleted, mapping.Get(hPumps, 6), values.GetSize());
    return 0;
}
