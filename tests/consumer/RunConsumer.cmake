# One step of the consumer tests; every program runs without LD_LIBRARY_PATH, so the libraries
# are found the way a newcomer's program finds them. Arguments: MODE, BUILD_DIR (the library's
# build tree), SOURCE_DIR (this directory), ROOT_DIR (the library's source tree), WORK_DIR,
# CXX (the compiler), NM, JOBS, TOOLS (whether the tool krstv is built).
#   install       installs the build tree into WORK_DIR/prefix
#   cmake         the consumer project against the installed CMake package; the module
#   pkgconfig     main.cpp compiled without RTTI with the flags of the installed krstv.pc and
#                 krstvjson.pc
#   subdirectory  the consumer project with the library's source tree added as a subdirectory
#   deb           the Debian packages built, unpacked into WORK_DIR/root, the project against it
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}")
    endif()
endfunction()

function(run_output var)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}")
    endif()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Runs a program as a user would start it: no library path in the environment.
function(run_program)
    run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${ARGN})
endfunction()

# Configures and builds the consumer project in `dir` with the extra arguments, then runs the
# program and the module host, and makes sure the module has no unique symbols, which would
# keep it loaded.
function(build_project dir)
    file(REMOVE_RECURSE "${dir}")
    run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" -G Ninja "-DCMAKE_CXX_COMPILER=${CXX}"
        ${ARGN})
    run(${CMAKE_COMMAND} --build "${dir}" --parallel ${JOBS})
    run_program("${dir}/krstv_consumer")
    run_program("${dir}/krstv_module_host" "${dir}/libkrstv_consumer_module.so")
    run_output(symbols "${NM}" -D --defined-only "${dir}/libkrstv_consumer_module.so")
    if(symbols MATCHES "[ \t]u[ \t]")
        message(FATAL_ERROR "the module has unique symbols:\n${symbols}")
    endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
if(MODE STREQUAL "install")
    file(REMOVE_RECURSE "${prefix}")
    run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
    # The tool finds the libraries from its own place in the tree.
    if(TOOLS)
        run_program("${prefix}/bin/krstv" schema OUTPUT_FILE "${WORK_DIR}/definitions.schema.json")
        run(${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/definitions.schema.json"
            "${prefix}/share/krstv/schema/definitions.schema.json")
        if(NOT EXISTS "${prefix}/share/man/man1/krstv.1")
            message(FATAL_ERROR "the manual page of krstv is not installed")
        endif()
    endif()
elseif(MODE STREQUAL "cmake")
    build_project("${WORK_DIR}/cmake" "-DCMAKE_PREFIX_PATH=${prefix}")
elseif(MODE STREQUAL "pkgconfig")
    file(GLOB pcdir "${prefix}/lib*/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "${pcdir}")
    run(pkg-config --exists --print-errors "krstv >= 1" "krstvjson >= 1")
    run_output(cflags pkg-config --cflags krstv krstvjson)
    run_output(libs pkg-config --libs krstv krstvjson)
    run_output(libdir pkg-config --variable=libdir krstv)
    separate_arguments(cflags UNIX_COMMAND "${cflags}")
    separate_arguments(libs UNIX_COMMAND "${libs}")
    set(dir "${WORK_DIR}/pkgconfig")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    # The consumer picks its standard: C++17, the least the headers need.
    run("${CXX}" -std=c++17 -fno-rtti ${cflags} "${SOURCE_DIR}/main.cpp" -o "${dir}/krstv_consumer" ${libs}
        "-Wl,-rpath,${libdir}")
    run_program("${dir}/krstv_consumer")
elseif(MODE STREQUAL "subdirectory")
    build_project("${WORK_DIR}/subdirectory" "-DKRSTV_SOURCE_DIR=${ROOT_DIR}")
elseif(MODE STREQUAL "deb")
    set(packages "${WORK_DIR}/packages")
    set(root "${WORK_DIR}/root")
    file(REMOVE_RECURSE "${packages}" "${root}")
    run("${ROOT_DIR}/scripts/make-packages" -j ${JOBS} -t None "${WORK_DIR}/package" "${packages}")
    # The C++ packages; the Python package's own test unpacks python3-krstv.
    file(GLOB debs "${packages}/libkrstv*.deb")
    list(LENGTH debs count)
    if(NOT count EQUAL 2)
        message(FATAL_ERROR "expected the runtime and the development package: ${debs}")
    endif()
    foreach(deb IN LISTS debs)
        run(dpkg-deb -x "${deb}" "${root}")
    endforeach()
    file(GLOB dev "${packages}/libkrstv-dev_*.deb")
    file(GLOB runtime "${packages}/libkrstv[0-9]*_*.deb")
    run_output(depends dpkg-deb -f "${dev}" Depends)
    run_output(version dpkg-deb -f "${runtime}" Version)
    run_output(name dpkg-deb -f "${runtime}" Package)
    if(NOT depends MATCHES "${name} \\(= ${version}\\)")
        message(FATAL_ERROR "libkrstv-dev must depend on ${name} (= ${version}): ${depends}")
    endif()
    run_output(contents dpkg-deb -c "${runtime}")
    if(NOT contents MATCHES "/usr/lib/[^/]+-linux-gnu[^/]*/libKRStv\\.so\\.1")
        message(FATAL_ERROR "the libraries belong into the multiarch directory:\n${contents}")
    endif()
    if(contents MATCHES "(\\.h|\\.so|\\.pc)(\n|$)")
        message(FATAL_ERROR "development files in the runtime package:\n${contents}")
    endif()
    build_project("${WORK_DIR}/deb" "-DCMAKE_PREFIX_PATH=${root}/usr")
    # The tool from its package, unpacked beside the libraries: it finds them by its RUNPATH and
    # prints the schema that libkrstv-dev installs.
    file(GLOB tools "${packages}/krstv-tools_*.deb")
    run(dpkg-deb -x "${tools}" "${root}")
    run_output(depends dpkg-deb -f "${tools}" Depends)
    if(NOT depends MATCHES "${name} \\(= ${version}\\)")
        message(FATAL_ERROR "krstv-tools must depend on ${name} (= ${version}): ${depends}")
    endif()
    run_program("${root}/usr/bin/krstv" schema values OUTPUT_FILE "${WORK_DIR}/values.schema.json")
    run(${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/values.schema.json"
        "${root}/usr/share/krstv/schema/values.schema.json")
else()
    message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
