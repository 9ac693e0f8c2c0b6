// The demo's contributing module: a shared library of its own that registers three system
// variable kinds of a measuring station with static registrars as soon as it is loaded, and
// takes them out again when it is unloaded. The host fills the text resources it names.
#ifndef KRSTV_DEMOMODULE_H_
#define KRSTV_DEMOMODULE_H_

#include "KRStvFwd.h"

#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#if defined(KRSTV_DEMO_MODULE_BUILDING)
#define KRSTV_DEMO_MODULE_API __declspec(dllexport)
#else
#define KRSTV_DEMO_MODULE_API __declspec(dllimport)
#endif
#else
#define KRSTV_DEMO_MODULE_API __attribute__((visibility("default")))
#endif

namespace DemoModule {

// The system variable kinds that the module contributes.
constexpr Stv::ETypeSysv kStationName = static_cast<Stv::ETypeSysv>(101);     // free text
constexpr Stv::ETypeSysv kSampleInterval = static_cast<Stv::ETypeSysv>(102);  // double, in s
constexpr Stv::ETypeSysv kLastService = static_cast<Stv::ETypeSysv>(103);     // time

// The module's texts as (text identifier, English text): the names and descriptions of its
// kinds. In the suite they come with the module's resources; here the host stores them with
// Txts::SetString before it creates the variables.
KRSTV_DEMO_MODULE_API std::vector<std::pair<unsigned, std::wstring>> GetTexts();

}  // namespace DemoModule

// Stores the module's texts with Txts::SetString: the entry point by which a host that loads the
// module by its path (krstv --module) gives its system variables their names and descriptions.
extern "C" KRSTV_DEMO_MODULE_API void KRStvModuleStoreTexts();

#endif  // KRSTV_DEMOMODULE_H_
