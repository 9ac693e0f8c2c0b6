# The Windows build (mingw-w64, see mingw-w64-x86_64.cmake): dependencies from the host's
# Debian packages, one output directory for the programs and their DLLs, the compiler's
# runtime DLLs beside them, and the Wine prefix the tests run in.

# krstv_host_headers(<target> <dir> <header>): a header-only library of the host's /usr/include/<dir>
# as an imported target, through a folder that holds nothing but a link to it, so that the cross
# compiler sees no other host header.
function(krstv_host_headers target dir header)
    find_path(include_dir "${dir}/${header}" PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
        NO_DEFAULT_PATH NO_CACHE REQUIRED)
    set(link_dir "${PROJECT_BINARY_DIR}/${dir}-include")
    if(NOT EXISTS "${link_dir}/${dir}/${header}")
        file(MAKE_DIRECTORY "${link_dir}")
        file(CREATE_LINK "${include_dir}/${dir}" "${link_dir}/${dir}" SYMBOLIC)
    endif()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${link_dir}")
endfunction()

# Boost, RapidJSON (private to the JSON library) and CLI11 (the tool's command line) are all
# header-only here.
krstv_host_headers(Boost::headers boost version.hpp)
file(STRINGS "${PROJECT_BINARY_DIR}/boost-include/boost/version.hpp" boost_version
    REGEX "^#define BOOST_VERSION [0-9]+")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" boost_version "${boost_version}")
if(boost_version LESS 108100)
    message(FATAL_ERROR "Boost 1.81 or later is needed, the host's headers have ${boost_version}")
endif()
krstv_host_headers(KRStvRapidJson rapidjson reader.h)
krstv_host_headers(CLI11::CLI11 CLI CLI.hpp)

# Programs, the libraries' DLLs and the test module in one directory, which is where Windows
# looks for the DLLs a program needs.
set(KRSTV_WINDOWS_BIN_DIR "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${KRSTV_WINDOWS_BIN_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${KRSTV_WINDOWS_BIN_DIR}")
# KRGen.dll, KRTxts.dll, KRStv.dll; the import libraries keep mingw's names (libKRStv.dll.a).
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")

# The compiler's runtime as DLLs beside the programs: one C++ runtime (heap, exception
# handling, thread library) for the programs and all DLLs, whose interfaces pass std::wstring,
# std::vector and exceptions across DLL boundaries.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        find_file(path NAMES ${dll} PATHS ${CMAKE_FIND_ROOT_PATH} PATH_SUFFIXES lib NO_CACHE
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
    endif()
    if(NOT path)
        message(FATAL_ERROR "The mingw-w64 runtime ${dll} is missing")
    endif()
    file(COPY "${path}" DESTINATION "${KRSTV_WINDOWS_BIN_DIR}")
    unset(path)
endforeach()

# GoogleTest from Debian's source package, built with the cross compiler; only the library and
# its main (no gmock, nothing installed).
if(KRSTV_BUILD_TESTS)
    set(KRSTV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${KRSTV_GOOGLETEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest"
        EXCLUDE_FROM_ALL SYSTEM)
endif()

# The Wine prefix of the tests, made once by the build (its first start takes seconds and must
# not race with the tests that ctest starts side by side).
if(CMAKE_CROSSCOMPILING_EMULATOR AND KRSTV_WINEPREFIX)
    set(stamp "${KRSTV_WINEPREFIX}/krstv-prefix-ready")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        COMMENT "Creating the Wine prefix ${KRSTV_WINEPREFIX}"
        VERBATIM)
    add_custom_target(krstv_wineprefix ALL DEPENDS "${stamp}")
endif()
