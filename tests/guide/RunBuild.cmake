# The guide's "Compiling and linking" as a newcomer follows it: the build tree installed into
# WORK_DIR/prefix, then each of the guide's build scripts run in a directory of its own that
# holds the guide's CMakeLists.txt and hello.cpp, with PREFIX set and no library path in the
# environment; each must end by printing hello.out. Arguments: BUILD_DIR, GUIDE_DIR (the
# guide's programs), CHECK_GUIDE, PYTHON, WORK_DIR, CXX.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}")
    endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(script build-cmake build-pkg-config)
    set(dir "${WORK_DIR}/${script}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${GUIDE_DIR}/CMakeLists.txt" "${GUIDE_DIR}/hello.cpp" DESTINATION "${dir}")
    # The compiler of the library's build, as the user's default one (CMake and c++ alike).
    file(MAKE_DIRECTORY "${dir}/bin")
    file(CREATE_LINK "${CXX}" "${dir}/bin/c++" SYMBOLIC)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=PKG_CONFIG_PATH
            "PREFIX=${prefix}" "CXX=${CXX}" "PATH=${dir}/bin:$ENV{PATH}"
            ${PYTHON} ${CHECK_GUIDE} --run-script "${GUIDE_DIR}/hello.out"
            "${GUIDE_DIR}/${script}.sh"
        WORKING_DIRECTORY "${dir}"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${script}.sh did not end with hello.out (${rc})")
    endif()
endforeach()
