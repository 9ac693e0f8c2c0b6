// What the test module contributes when it is loaded: two system variable kinds, one with a
// plain creator and one with a creator of its own class, named by the texts below.
#ifndef KRSTV_TESTMODULE_H_
#define KRSTV_TESTMODULE_H_

#include <cstdint>

namespace TestModule {

constexpr std::int32_t kPlainType = 9001;    // KRStvSystemVariableCreator
constexpr std::int32_t kDerivedType = 9002;  // a creator class defined in the module
constexpr unsigned kNameTextId = 900100;
constexpr unsigned kDescriptionTextId = 900101;

}  // namespace TestModule

#endif  // KRSTV_TESTMODULE_H_
