# Exported template instances on toolchains that need a list of them: GCC for Windows (MinGW)
# does not export the inline members of a dllexport instance, which the ELF build exports, so
# a module definition file lists them, written from the objects just before the DLL is linked.
# Other toolchains export them with the instance, and nothing happens here.
#
# krstv_export_instances(target header instance...): the instances as C++ names them
# (KRStvValueMap), declared by header. A probe object that takes a pointer to each lets the
# toolchain spell them; scripts/instances-def fails when one of them matches nothing.
if(MINGW)
    # The demangler of the binutils that CMake took for the toolchain (beside its nm).
    get_filename_component(nm_dir "${CMAKE_NM}" DIRECTORY)
    get_filename_component(nm_name "${CMAKE_NM}" NAME)
    string(REGEX REPLACE "nm(\\.exe)?$" "" tool_prefix "${nm_name}")
    find_program(KRSTV_CXXFILT NAMES "${tool_prefix}c++filt" c++filt HINTS "${nm_dir}"
        NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    unset(nm_dir)
    unset(nm_name)
    unset(tool_prefix)
endif()

function(krstv_export_instances target header)
    if(NOT MINGW)
        return()
    endif()
    set(content "// The exported instances of ${target}, for scripts/instances-def.\n")
    string(APPEND content "#include \"${header}\"\n")
    set(n 0)
    foreach(instance IN LISTS ARGN)
        string(APPEND content "void KRStvExportedInstance${n}(${instance}*) {}\n")
        math(EXPR n "${n} + 1")
    endforeach()
    set(probe "${CMAKE_CURRENT_BINARY_DIR}/${target}Instances.cpp")
    file(CONFIGURE OUTPUT "${probe}" CONTENT "${content}")
    add_library(${target}_instances OBJECT "${probe}")
    target_include_directories(${target}_instances PRIVATE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_instances PRIVATE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    add_dependencies(${target} ${target}_instances)

    set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}Instances.def")
    add_custom_command(TARGET ${target} PRE_LINK
        COMMAND "${PROJECT_SOURCE_DIR}/scripts/instances-def" "${CMAKE_NM}" "${KRSTV_CXXFILT}"
            "${def}" $<TARGET_OBJECTS:${target}_instances> -- $<TARGET_OBJECTS:${target}>
        VERBATIM COMMAND_EXPAND_LISTS)
    target_link_options(${target} PRIVATE "${def}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        "${PROJECT_SOURCE_DIR}/scripts/instances-def")
endfunction()
