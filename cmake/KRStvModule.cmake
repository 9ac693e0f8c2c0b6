# krstv_add_module(<target> <source>...): a contributing module, a shared library that registers
# system variable kinds from static registrars while it is loaded.
#
# The module is built with hidden visibility (its own exports marked as such), so that unloading
# it really unloads it and its registrars take their kinds out again: with default visibility,
# inline statics of the headers it includes (Boost's flat map among them) become unique global
# symbols, and a library that has one is never unloaded. Linked to KRStv::KRStv, so that a host
# may also link the module directly. Part of the installed CMake package; usable in the source
# tree of the library as well.
function(krstv_add_module target)
    if(NOT ARGN)
        message(FATAL_ERROR "krstv_add_module(${target}): no sources given")
    endif()
    add_library(${target} SHARED ${ARGN})
    target_link_libraries(${target} PUBLIC KRStv::KRStv)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # GCC also marks explicitly exported inline statics unique; the module needs none of that.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
endfunction()
