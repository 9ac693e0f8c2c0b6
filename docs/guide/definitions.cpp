// Definitions: scope and validity, update modes, a predefined list and a range with what the
// checker makes of them, boolean labels, and the notation of numbers.
#include "KRStv.h"

#include <clocale>
#include <cwchar>
#include <memory>
#include <string>

namespace {

// Scopes are the callers' own numbers; only 0 ("undefined") has a meaning in the library.
constexpr auto kScopeStation = static_cast<Stv::EScope>(1);

const wchar_t* ResultName(Stv::ECheckResult result) {
    switch (result) {
        case Stv::eCheckAccepted:
            return L"accepted";
        case Stv::eCheckUnreadable:
            return L"unreadable";
        case Stv::eCheckNotAllowed:
            return L"not allowed";
        case Stv::eCheckNoVariable:
            return L"no variable";
    }
    return L"?";
}

// Checks an incoming text for the variable and shows the decision and the display text.
void Try(const KRStvStorageVariable& variable, const std::wstring& text) {
    KRStvValue value;
    const Stv::ECheckResult result =
        KRStvValueCheckerContainer::Instance()->CheckText(&variable, text, &value);
    const std::wstring shown =
        result == Stv::eCheckAccepted
            ? KRStvValueFormatterContainer::Instance()->Format(0, &variable, value)
            : std::wstring();
    std::wprintf(L"%ls: \"%ls\" %ls \"%ls\"\n", variable.GetName().c_str(), text.c_str(),
                 ResultName(result), shown.c_str());
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");

    // Validity: scope 0, value type -1 or predefinition type -1 make a definition invalid.
    const Stv::Properties undefined;
    const Stv::Properties noScope(L"Level", L"", Stv::eScopeUndefined, Stv::eVtDouble, true, true);
    const Stv::Properties level(L"Level", L"", kScopeStation, Stv::eVtDouble, true, true);
    std::wprintf(L"valid: %d %d %d\n", undefined.IsValid(), noScope.IsValid(), level.IsValid());

    // Update modes: 3 for what the constructors make; each kind of variable imposes its own.
    std::unique_ptr<KRStvStorageVariable> udv(
        KRStvStorageVariablesFactory::CreateUserDefinedVariable(level));
    std::unique_ptr<KRStvStorageVariable> strv(
        KRStvStorageVariablesFactory::CreateStreamVariable(static_cast<Stv::EStrvType>(1), level));
    std::wprintf(L"update mode: user-defined %d, stream %d (value type %d)\n",
                 udv->GetValueUpdate(), strv->GetValueUpdate(), strv->GetValueType());

    // A predefined list of numbers: the doubles are the allowed values, but only while the list
    // of strings is not empty and other values are not allowed.
    Stv::Properties gear(L"Gear", L"Gear ratio", kScopeStation, Stv::eVtDouble, L"",
                         Stv::Notation(1, false), true, /*otherValueAllowed*/ false);
    gear.m_ePredefType = Stv::ePredefTypeList;
    gear.m_vecPredefinedDouble = {1.0, 2.5, 4.0};
    gear.m_vecPredefinedString = {L"low", L"middle", L"high"};
    const KRStvUserDefinedVariable gearVariable(gear);
    Try(gearVariable, L"2.5");
    Try(gearVariable, L"3");
    Try(gearVariable, L"fast");

    // A predefined list of texts: for eVtString the text must equal an entry exactly; for
    // eVtStringFree the list is not looked at.
    Stv::Properties colour(L"Colour", L"", kScopeStation, Stv::eVtString, true, false);
    colour.m_ePredefType = Stv::ePredefTypeList;
    colour.m_vecPredefinedString = {L"red", L"green"};
    const KRStvUserDefinedVariable colourVariable(colour);
    Try(colourVariable, L"green");
    Try(colourVariable, L"Green");
    colour.m_strName = L"Note";
    colour.m_eValueType = Stv::eVtStringFree;
    const KRStvUserDefinedVariable noteVariable(colour);
    Try(noteVariable, L"Green");

    // A range, inclusive at both ends, with one decimal and a unit.
    Stv::Properties temperature(L"Temperature", L"", kScopeStation, Stv::eVtDouble, L"°C",
                                Stv::Notation(1, false), true, false);
    temperature.m_ePredefType = Stv::ePredefTypeRange;
    temperature.m_range = Stv::Range(-40.0, 125.0);
    KRStvUserDefinedVariable temperatureVariable(temperature);
    Try(temperatureVariable, L"125");
    Try(temperatureVariable, L"125.01");
    Try(temperatureVariable, L"");
    // Range(0, 0) means "not set": every number passes, as it does for an inverted range.
    temperatureVariable.SetRange(Stv::Range(0.0, 0.0));
    Try(temperatureVariable, L"1e6");

    // Notation: precision -1 (not set) shows no decimals; scientific notation.
    temperatureVariable.SetValueUnit(Stv::g_ValueUnitInvalid);
    temperatureVariable.SetPrecision(-1);
    Try(temperatureVariable, L"21.5");
    temperatureVariable.SetPrecision(3);
    temperatureVariable.SetScientificNotation(true);
    Try(temperatureVariable, L"21.5");

    // Boolean labels: predefined string 0 is shown for false, 1 for true; with fewer than two
    // strings a boolean shows as the empty text.
    Stv::Properties pump(L"Pump", L"", kScopeStation, Stv::eVtBool, true, true);
    pump.m_vecPredefinedString = {L"off", L"on"};
    KRStvUserDefinedVariable pumpVariable(pump);
    Try(pumpVariable, L"1");
    Try(pumpVariable, L"FALSE");
    Try(pumpVariable, L"yes");
    pumpVariable.SetPredefinedString({L"off"});
    Try(pumpVariable, L"true");

    // The first argument of Format is accepted and has no effect.
    const KRStvValue on(Stv::eVtBool, L"true");
    pumpVariable.SetPredefinedString({L"off", L"on"});
    const KRStvValueFormatterContainer* formatters = KRStvValueFormatterContainer::Instance();
    std::wprintf(L"Format(0, ...) \"%ls\", Format(42, ...) \"%ls\"\n",
                 formatters->Format(0, &pumpVariable, on).c_str(),
                 formatters->Format(42, &pumpVariable, on).c_str());
    return 0;
}
