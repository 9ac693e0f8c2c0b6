# Warnings are errors in every preset.
function(krstv_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    # GCC 12 reports -Wrestrict inside libstdc++'s std::basic_string at -O2 and above
    # (a known false positive of that release); the warning stays on elsewhere.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# Builds one translation unit per header that includes only that header, so that a header
# that does not compile on its own fails the build.
function(krstv_add_header_check library)
    set(sources "")
    foreach(header IN LISTS ARGN)
        get_filename_component(name "${header}" NAME_WE)
        get_filename_component(file "${header}" NAME)
        set(tu "${CMAKE_CURRENT_BINARY_DIR}/header_check/${library}/${name}.cpp")
        file(CONFIGURE OUTPUT "${tu}" CONTENT "#include \"${file}\"\n#include \"${file}\"\n")
        list(APPEND sources "${tu}")
    endforeach()
    add_library(${library}_header_check OBJECT ${sources})
    target_link_libraries(${library}_header_check PRIVATE ${library})
    krstv_target_warnings(${library}_header_check)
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
