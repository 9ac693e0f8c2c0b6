// The version of the library's own build.
#include "KRStvVersion.h"

const char* KRStvGetVersion() noexcept {
    return KRSTV_VERSION;
}
