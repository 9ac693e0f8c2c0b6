# Consumer tests: the library used from another project as a newcomer does, through the
# installed CMake package, pkg-config, add_subdirectory and the unpacked Debian packages, each at
# a prefix of its own. Linux only, and not under sanitizers (the consumers build with plain
# flags).
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT KRSTV_INSTALL OR CMAKE_CXX_FLAGS MATCHES "sanitize")
    return()
endif()

cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(jobs GREATER 4)
    set(jobs 4)
endif()
set(args
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/consumer
    -DROOT_DIR=${PROJECT_SOURCE_DIR}
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer
    -DCXX=${CMAKE_CXX_COMPILER}
    -DNM=${CMAKE_NM}
    -DJOBS=${jobs}
    -DTOOLS=${KRSTV_BUILD_TOOLS})
foreach(mode install cmake pkgconfig subdirectory deb)
    add_test(NAME consumer_${mode}
        COMMAND ${CMAKE_COMMAND} -DMODE=${mode} ${args}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/consumer/RunConsumer.cmake)
endforeach()
set_tests_properties(consumer_install PROPERTIES FIXTURES_SETUP krstv_installed)
set_tests_properties(consumer_cmake consumer_pkgconfig PROPERTIES
    FIXTURES_REQUIRED krstv_installed)
# Each builds the library once more; the Debian packages' tree builds it for /usr.
set_tests_properties(consumer_subdirectory consumer_deb PROPERTIES TIMEOUT 900)
# The Python package's test uses the packages that consumer_deb builds (python/CMakeLists.txt).
set_tests_properties(consumer_deb PROPERTIES FIXTURES_SETUP krstv_debs)
