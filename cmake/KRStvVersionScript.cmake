# Limits a shared library's exported symbols to those its version script names. On Windows
# the export macros alone decide (dllexport), and no version script applies.
function(krstv_target_exports target map)
    if(WIN32)
        return()
    endif()
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()
