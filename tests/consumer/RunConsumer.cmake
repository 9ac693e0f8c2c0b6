# Installs the build tree into a scratch prefix, then configures, builds and runs the
# consumer project against it; also asks pkg-config for the installed package.
# Arguments: BUILD_DIR, SOURCE_DIR, WORK_DIR.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G Ninja
    "-DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix" -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/krstv_consumer")

file(GLOB pcdir "${WORK_DIR}/prefix/lib*/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
run(pkg-config --exists --print-errors "krstv >= 1")
message(STATUS "consumer: installed package found by CMake and pkg-config")
