// The library's vocabulary: the names of its enumerations, the kind of a variable, variables
// found by name, a text checked and shown in one reading, a mask judged by value type, and the
// order to sort values by.
#include "KRStv.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr auto kScope = static_cast<Stv::EScope>(1);

Stv::Properties Definition(const wchar_t* name, Stv::EValueType type) {
    return Stv::Properties(name, L"", kScope, type, true, true);
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");

    // Names: each value type by its name and back; an unknown name leaves the output alone.
    for (const Stv::EValueType type : Stv::GetValueTypes()) {
        std::wprintf(L"%d %ls\n", type, Stv::GetValueTypeName(type));
    }
    Stv::EValueType type = Stv::eVtInvalid;
    const bool known = Stv::FindValueType(L"duration", &type);
    const bool unknown = Stv::FindValueType(L"Duration", &type);  // names are exact
    std::wprintf(L"duration: %d %d, Duration: %d, no type: %d\n", known, type, unknown,
                 Stv::GetValueTypeEnd());
    std::wprintf(L"%ls %ls %ls\n", Stv::GetValueUpdateName(Stv::eValueUpdateSystem),
                 Stv::GetPredefTypeName(Stv::ePredefTypeRange),
                 Stv::GetCheckResultName(Stv::eCheckNotAllowed));

    // The kind of a variable, and variables found by name.
    KRStvStorageVariableContainer container;
    container.AddStv(new KRStvUserDefinedVariable(Definition(L"Pressure", Stv::eVtDouble)));
    container.AddStv(new KRStvStreamVariable(static_cast<Stv::EStrvType>(1),
                                             Definition(L"Pressure", Stv::eVtDouble)));
    container.AddStv(new KRStvUserDefinedVariable(Definition(L"Mode", Stv::eVtString)));
    for (const std::int32_t h : container.GetHstvsByName(L"Pressure")) {
        std::wprintf(L"Pressure under %d: %ls\n", h,
                     Stv::GetStvKindName(Stv::GetStvKind(*container.GetStv(h))));
    }
    // A variable renamed while it is stored is found under its new name once stored again.
    container.GetStv(2)->SetName(L"Operating mode");
    container.SetStv(2, container.GetStv(2));
    std::wprintf(L"Mode: %zu, Operating mode: %zu\n", container.GetHstvsByName(L"Mode").size(),
                 container.GetHstvsByName(L"Operating mode").size());

    // Check and display in one reading.
    const KRStvUserDefinedVariable level(Stv::Properties(
        L"Level", L"", kScope, Stv::eVtDouble, L"m", Stv::Notation(2, false), true, true));
    KRStvValue value;
    std::wstring shown;
    const Stv::ECheckResult result =
        KRStvValueCheckerContainer::Instance()->CheckText(&level, L"1.5", &value, &shown);
    std::wprintf(L"%ls: kept %ls, shown %ls\n", Stv::GetCheckResultName(result),
                 value.GetAsString().c_str(), shown.c_str());

    // A mask judged by the value type it is meant for, before any variable has it.
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    std::wprintf(L"HH:mm for a duration: %d, yyyy for a duration: %d\n",
                 formatters->IsFormatValid(Stv::eVtDuration, L"HH:mm"),
                 formatters->IsFormatValid(Stv::eVtDuration, L"yyyy"));

    // Sorting: IsLessTotal puts every NaN after every number.
    std::vector<KRStvValue> readings;
    for (const wchar_t* text : {L"2.5", L"nan", L"-1", L"inf", L"0.5"}) {
        readings.emplace_back(Stv::eVtDouble, text);
    }
    std::sort(readings.begin(), readings.end(), KRStvValueLessTotal());
    for (const KRStvValue& reading : readings) {
        std::wprintf(L"%ls ", reading.GetAsString().c_str());
    }
    const std::set<KRStvValue, KRStvValueLessTotal> distinct(readings.begin(), readings.end());
    std::wprintf(L"(%zu distinct)\n", distinct.size());
    return 0;
}
