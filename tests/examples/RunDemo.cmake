# Runs the demo on INPUT and compares its standard output with EXPECTED_OUT and its standard
# error with EXPECTED_ERR; shows a diff of each that differs.
# Arguments: DEMO, INPUT, EXPECTED_OUT, EXPECTED_ERR, WORK_DIR, and EMULATOR ('|'-separated:
# the command that runs the program, Wine for the Windows build; empty: none).
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${DEMO}" "${INPUT}"
    OUTPUT_FILE "${WORK_DIR}/actual.txt"
    ERROR_FILE "${WORK_DIR}/actual-stderr.txt"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "krstv_demo exited with ${rc}")
endif()

set(failed FALSE)
foreach(pair "actual.txt;${EXPECTED_OUT}" "actual-stderr.txt;${EXPECTED_ERR}")
    list(GET pair 0 actual)
    list(GET pair 1 expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        "${expected}" "${WORK_DIR}/${actual}" RESULT_VARIABLE differs)
    if(differs)
        set(failed TRUE)
        find_program(DIFF diff)
        if(DIFF)
            execute_process(COMMAND "${DIFF}" -u "${expected}" "${WORK_DIR}/${actual}")
        else()
            file(READ "${WORK_DIR}/${actual}" text)
            message("${actual} differs from ${expected}; it holds:\n${text}")
        endif()
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "krstv_demo output differs from the expected files (diff above)")
endif()
