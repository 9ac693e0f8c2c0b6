# CPack post-build script: in every package CPack wrote whose maintainer scripts only run
# ldconfig, replaces them by the ldconfig trigger (activate-noawait ldconfig), which is how
# Debian updates the loader's cache. CPack has no setting for that itself.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(dir "${deb}.unpacked")
    file(REMOVE_RECURSE "${dir}")
    execute_process(COMMAND dpkg-deb -R "${deb}" "${dir}" COMMAND_ERROR_IS_FATAL ANY)
    set(scripts "")
    foreach(script postinst postrm)
        if(EXISTS "${dir}/DEBIAN/${script}")
            file(READ "${dir}/DEBIAN/${script}" text)
            # Drop comments, the shebang, `set -e`, the ldconfig call itself and blank lines:
            # anything left is work of its own, and the package stays as it is.
            string(REGEX REPLACE "#[^\n]*" "" rest "${text}")
            string(REGEX REPLACE "set -e|if \\[ \"\\$1\" = \"configure\" \\]; then|if \\[ \"\\$1\" = \"remove\" \\]; then|ldconfig|fi" "" rest "${rest}")
            string(STRIP "${rest}" rest)
            if(NOT rest STREQUAL "")
                message(FATAL_ERROR "${deb}: ${script} does more than call ldconfig:\n${text}")
            endif()
            list(APPEND scripts "${dir}/DEBIAN/${script}")
        endif()
    endforeach()
    if(scripts)
        file(REMOVE ${scripts})
        file(WRITE "${dir}/DEBIAN/triggers" "activate-noawait ldconfig\n")
        execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${dir}" "${deb}"
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${dir}")
endforeach()
