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
add_test(NAME python_tests_sanitized
    COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
        "LD_PRELOAD=${preload}"
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        PYTHONMALLOC=malloc
        "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}" PYTHONDONTWRITEBYTECODE=1
        KRSTV_DIRECT_PATH=${krstv_fast_path}
        "KRSTV_VERSION_HEADER=${PROJECT_BINARY_DIR}/include/KRStvVersion.h"
        ${KRSTV_PYTHON_TEST_ENV}
        "${PYTHON_EXECUTABLE}" -m pytest -q -p no:cacheprovider --capture=sys
        "${CMAKE_CURRENT_SOURCE_DIR}/tests"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
set_tests_properties(python_tests_sanitized PROPERTIES TIMEOUT 900)
