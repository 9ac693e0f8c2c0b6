// Registering system kinds: a creator's arguments, names and descriptions from text
// identifiers, the factory's view of the registry, and what a registrar's lifetime means.
#include "KRStv.h"
#include "Txts.h"

#include <clocale>
#include <cwchar>
#include <memory>
#include <vector>

namespace {

// System kinds, text identifiers and scopes are the application's own numbers.
constexpr auto kScopeStation = static_cast<Stv::EScope>(1);
constexpr auto kStationName = static_cast<Stv::ETypeSysv>(20);
constexpr auto kSampleInterval = static_cast<Stv::ETypeSysv>(10);
constexpr unsigned kSampleIntervalText = 51003;
constexpr unsigned kSampleIntervalHelp = 51004;

void ShowKinds(const wchar_t* when) {
    std::wprintf(L"%-28ls kinds:", when);
    for (const Stv::ETypeSysv kind : KRStvStorageVariablesFactory::GetAllIdentifiers()) {
        std::wprintf(L" %d", static_cast<int>(kind));
    }
    std::wprintf(L"\n");
}

void Show(const KRStvSystemVariable& sysv) {
    std::wprintf(
        L"kind %d \"%ls\" (\"%ls\"): value type %d, unit \"%ls\", update %d, "
        L"editable %d, other values %d, visible %d\n",
        static_cast<int>(sysv.GetTypeSysv()), sysv.GetName().c_str(), sysv.GetDescription().c_str(),
        static_cast<int>(sysv.GetValueType()), sysv.GetValueUnit().c_str(),
        static_cast<int>(sysv.GetValueUpdate()), sysv.IsEditable(), sysv.IsOtherValueAllowed(),
        sysv.IsVisible());
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    ShowKinds(L"before any registrar");
    std::unique_ptr<KRStvSystemVariable> early;
    {
        // The first constructor takes a whole definition and looks no texts up.
        const KRStvSystemVariableRegistrar stationName(KRStvSystemVariableCreator(
            kStationName,
            Stv::Properties(L"Station name", L"Name of the station", kScopeStation,
                            Stv::eVtStringFree, false, true),
            false));
        // The other two take the kind, the text identifiers of name and description, scope,
        // value type, [unit, notation,] editable, other values allowed, visible.
        const KRStvSystemVariableRegistrar sampleInterval(KRStvSystemVariableCreator(
            kSampleInterval, kSampleIntervalText, kSampleIntervalHelp, kScopeStation,
            Stv::eVtDouble, L"s", Stv::Notation(1, false), true, false, true));
        ShowKinds(L"two registrars");

        // The texts are looked up each time a variable is made: before they are set, name
        // and description are empty.
        early.reset(KRStvStorageVariablesFactory::CreateSystemVariable(kSampleInterval));
        Show(*early);
        Txts::SetString(kSampleIntervalText, L"Sample interval");
        Txts::SetString(kSampleIntervalHelp, L"Time between two samples");

        // A creator can be called by itself too. Text identifier 0 keeps the definition's own
        // text, which is empty here.
        const KRStvSystemVariableCreator noHelp(kSampleInterval, kSampleIntervalText, 0,
                                                kScopeStation, Stv::eVtDouble, true, false, true);
        Show(*std::unique_ptr<KRStvSystemVariable>(noHelp()));

        // One new variable per kind, ascending by kind; the caller owns them.
        for (KRStvSystemVariable* sysv : KRStvStorageVariablesFactory::CreateAllSystemVariables()) {
            Show(*sysv);
            delete sysv;
        }

        // A second registrar for a kind that is registered already is dropped silently...
        {
            const KRStvSystemVariableRegistrar again(KRStvSystemVariableCreator(
                kSampleInterval, 0, 0, kScopeStation, Stv::eVtInt, true, true, true));
            std::unique_ptr<KRStvSystemVariable> still(
                KRStvStorageVariablesFactory::CreateSystemVariable(kSampleInterval));
            std::wprintf(L"second registrar: value type %d\n",
                         static_cast<int>(still->GetValueType()));
        }
        // ...yet its destructor takes the kind out, for the first registrar too.
        ShowKinds(L"after the second registrar");
        const std::unique_ptr<KRStvSystemVariable> none(
            KRStvStorageVariablesFactory::CreateSystemVariable(kSampleInterval));
        std::wprintf(L"kind 10 creates %ls\n", none == nullptr ? L"nothing" : L"a variable");
        // Unregister takes a kind out at once; the registrar's destructor then finds nothing.
        const bool first = KRStvStorageVariablesFactory::Unregister(kStationName);
        const bool second = KRStvStorageVariablesFactory::Unregister(kStationName);
        std::wprintf(L"Unregister(20) %d, again %d\n", first, second);
    }
    // The registrars' destructors removed what was still there; the variables made stay.
    ShowKinds(L"after the registrars");
    Show(*early);
    std::wprintf(L"all system variables: %zu\n",
                 KRStvStorageVariablesFactory::CreateAllSystemVariables().size());
    return 0;
}
