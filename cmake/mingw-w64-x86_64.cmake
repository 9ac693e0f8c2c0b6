# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain (the posix thread model,
# which has std::thread); the programs it builds run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KRSTV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KRSTV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KRSTV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KRSTV_MINGW_TRIPLET}-windres)

# Headers and libraries of the target only; the host's /usr/include stays out of sight.
set(CMAKE_FIND_ROOT_PATH /usr/${KRSTV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and custom commands run the programs under Wine (through scripts/wine-run, which keeps
# one wineserver for a series of programs), in a prefix of the build tree, with no debug
# channels and no prompts for Mono or Gecko.
find_program(KRSTV_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KRSTV_ENV NAMES env NO_CMAKE_FIND_ROOT_PATH)
if(KRSTV_WINE64 AND KRSTV_ENV)
    set(KRSTV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${KRSTV_ENV};WINEPREFIX=${KRSTV_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
        "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${KRSTV_WINE64}")
endif()
