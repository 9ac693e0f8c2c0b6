# The whole pytest suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build whose
# library and extension are instrumented (the asan preset). The interpreter is not, so the
# sanitizer runtimes are preloaded; leaks are not reported, as the interpreter keeps memory
# to its end on purpose. Python's own allocator is off, so that ASan sees every object, and
# pytest captures at the level of sys only, so that a sanitizer's report reaches the log.
set(runtimes "")
foreach(runtime libasan.so libubsan.so)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
        list(APPEND runtimes "${path}")
    endif()
endforeach()
if(runtimes STREQUAL "")
    message(STATUS "python_tests_sanitized: no sanitizer runtime of ${CMAKE_CXX_COMPILER} found")
    return()
endif()
list(JOIN runtimes ":" preload)
# A daemon thread that CPython ends at exit (pthread_exit) unwinds through the extension: UBSan
# takes pybind11's catch of the unwinding for a null reference, and ASan's runtime trips over
# its own local on the stack the unwinding left poisoned (tests/ubsan.supp, tests/asan.supp).
# The null check is made recoverable in the extension, so that this one place can be suppressed.
set(sanitized_env
    "LD_PRELOAD=${preload}"
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tests/asan.supp"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tests/ubsan.supp"
    PYTHONMALLOC=malloc PYTHONDONTWRITEBYTECODE=1)
add_test(NAME python_tests_sanitized
    COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
        ${sanitized_env}
        "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}"
        KRSTV_DIRECT_PATH=${krstv_fast_path}
        "KRSTV_VERSION_HEADER=${PROJECT_BINARY_DIR}/include/KRStvVersion.h"
        ${KRSTV_PYTHON_TEST_ENV}
        "${PYTHON_EXECUTABLE}" -m pytest -q -p no:cacheprovider --capture=sys
        "${CMAKE_CURRENT_SOURCE_DIR}/tests"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
set_tests_properties(python_tests_sanitized PROPERTIES TIMEOUT 900)

# The safety tests and a short run of the torture (tests/torture.py; `make torture` runs it
# longer) on both builds of the extension: the one configured and, where that has the direct
# path, a copy without it in plain/.
set(KRSTV_TORTURE_SECONDS 45 CACHE STRING
    "Seconds of each sanitized run of the Python torture in the tests")
function(krstv_torture_test name dir)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
            ${sanitized_env} "PYTHONPATH=${dir}"
            "${PYTHON_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/torture.py"
            --seconds ${KRSTV_TORTURE_SECONDS} --exit-runs 10
        WORKING_DIRECTORY "${dir}")
    # No time limit of ctest's: KRSTV_TORTURE_SECONDS in the environment lengthens a run (make
    # torture), and the torture ends itself when it overruns.
    set_tests_properties(${name} PROPERTIES TIMEOUT 0)
endfunction()
krstv_torture_test(python_torture_sanitized "${CMAKE_CURRENT_BINARY_DIR}")
target_compile_options(krstv_python_common PRIVATE -fsanitize-recover=null)
target_compile_options(krstv_python PRIVATE -fsanitize-recover=null)
if(krstv_fast_path)
    krstv_python_package(krstv_python_plain "${CMAKE_CURRENT_BINARY_DIR}/plain" OFF)
    target_compile_options(krstv_python_plain PRIVATE -fsanitize-recover=null)
    add_test(NAME python_tests_sanitized_plain
        COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
            ${sanitized_env}
            "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}/plain" KRSTV_DIRECT_PATH=OFF
            "${PYTHON_EXECUTABLE}" -m pytest -q -p no:cacheprovider --capture=sys
            "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_safety.py"
            "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_ownership.py"
            "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_ownership_sequences.py"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/plain")
    set_tests_properties(python_tests_sanitized_plain PROPERTIES TIMEOUT 900)
    krstv_torture_test(python_torture_sanitized_plain "${CMAKE_CURRENT_BINARY_DIR}/plain")
endif()
