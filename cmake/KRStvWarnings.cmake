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

# Builds one translation unit per header that includes only that header, so that a header
# that does not compile on its own fails the build; one that includes every header without
# RTTI, which code bases built with -fno-rtti need; and one that includes every header as
# C++17, the standard the libraries' interface asks for. Part of our own builds (with the
# tests), not of a packager's or consumer's.
function(krstv_add_header_check library)
    if(NOT KRSTV_BUILD_TESTS)
        return()
    endif()
    set(sources "")
    set(all "")
    foreach(header IN LISTS ARGN)
        get_filename_component(name "${header}" NAME_WE)
        get_filename_component(file "${header}" NAME)
        set(tu "${CMAKE_CURRENT_BINARY_DIR}/header_check/${library}/${name}.cpp")
        file(CONFIGURE OUTPUT "${tu}" CONTENT "#include \"${file}\"\n#include \"${file}\"\n")
        list(APPEND sources "${tu}")
        string(APPEND all "#include \"${file}\"\n")
    endforeach()
    add_library(${library}_header_check OBJECT ${sources})
    target_link_libraries(${library}_header_check PRIVATE ${library})
    krstv_target_warnings(${library}_header_check)
    if(NOT MSVC)
        set(tu "${CMAKE_CURRENT_BINARY_DIR}/header_check/${library}_no_rtti.cpp")
        file(CONFIGURE OUTPUT "${tu}" CONTENT "${all}")
        add_library(${library}_header_check_no_rtti OBJECT "${tu}")
        target_link_libraries(${library}_header_check_no_rtti PRIVATE ${library})
        target_compile_options(${library}_header_check_no_rtti PRIVATE -fno-rtti)
        krstv_target_warnings(${library}_header_check_no_rtti)
    endif()
    set(tu "${CMAKE_CURRENT_BINARY_DIR}/header_check/${library}_cxx17.cpp")
    file(CONFIGURE OUTPUT "${tu}" CONTENT "${all}")
    add_library(${library}_header_check_cxx17 OBJECT "${tu}")
    target_link_libraries(${library}_header_check_cxx17 PRIVATE ${library})
    set_target_properties(${library}_header_check_cxx17 PROPERTIES CXX_STANDARD 17)
    krstv_target_warnings(${library}_header_check_cxx17)
endfunction()

# Limits a shared library's exported symbols to those its version script names. On Windows
# the export macros alone decide (dllexport), and no version script applies.
function(krstv_target_exports target map)
    if(WIN32)
        return()
    endif()
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()
