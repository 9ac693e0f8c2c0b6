// Registration of the demo module's system variable kinds. The registrars are static objects:
// they run when the module is loaded, before the host's main, and unregister their kinds when
// it is unloaded.
#include "KRStvDemoModule.h"

#include "KRStvProperties.h"
#include "KRStvStorageVariablesFactory.h"
#include "Txts.h"

namespace DemoModule {
namespace {

constexpr unsigned kStationNameText = 51001;
constexpr unsigned kStationNameHelp = 51002;
constexpr unsigned kSampleIntervalText = 51003;
constexpr unsigned kSampleIntervalHelp = 51004;
constexpr unsigned kLastServiceText = 51005;
constexpr unsigned kLastServiceHelp = 51006;

constexpr auto kScopeStation = static_cast<Stv::EScope>(1);

// Name and description come from the text identifiers each time a variable is created.
const KRStvSystemVariableRegistrar s_stationName(
    KRStvSystemVariableCreator(kStationName, kStationNameText, kStationNameHelp, kScopeStation,
                               Stv::eVtStringFree, true, true, true));

const KRStvSystemVariableRegistrar s_sampleInterval(KRStvSystemVariableCreator(
    kSampleInterval, kSampleIntervalText, kSampleIntervalHelp, kScopeStation, Stv::eVtDouble, L"s",
    Stv::Notation(1, false), true, true, true));

// A time kind with a mask of its own: the default mask would be taken from the locale in force
// while the module loads, before the host has chosen one.
const KRStvSystemVariableRegistrar s_lastService(KRStvSystemVariableCreator(
    kLastService, kLastServiceText, kLastServiceHelp, kScopeStation, Stv::eVtTime,
    Stv::g_ValueUnitInvalid, Stv::Notation(L"MMM d, y"), false, true, true));

}  // namespace

std::vector<std::pair<unsigned, std::wstring>> GetTexts() {
    return {
        {kStationNameText, L"Station name"},
        {kStationNameHelp, L"Name of the measuring station"},
        {kSampleIntervalText, L"Sample interval"},
        {kSampleIntervalHelp, L"Time between two samples"},
        {kLastServiceText, L"Last service"},
        {kLastServiceHelp, L"Date of the last service"},
    };
}

}  // namespace DemoModule

void KRStvModuleStoreTexts() {
    for (const auto& [id, text] : DemoModule::GetTexts()) {
        Txts::SetString(id, text);
    }
}
