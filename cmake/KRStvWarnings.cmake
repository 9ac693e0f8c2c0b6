# Warnings are errors only where asked for: our presets switch KRSTV_WERROR on; a packager's or
# consumer's build with another compiler or newer warnings still succeeds.
option(KRSTV_WERROR "Treat compiler warnings as errors" OFF)

function(krstv_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(KRSTV_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC 12 reports -Wrestrict inside libstdc++'s std::basic_string at -O2 and above
    # (a known false positive of that release); the warning stays on elsewhere.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()
