# Debian packages, built by CPack from the install components (see scripts/make-packages, which
# configures a tree for /usr, where the libraries go to the multiarch directory):
#   libkrstv<soversion>  the four shared libraries
#   libkrstv-dev         headers, link names, CMake package, pkg-config files; depends on the
#                        runtime package of exactly this version and on the Boost headers
# Each carries the Debian copyright and changelog of packaging/; the ldconfig trigger replaces
# CPack's maintainer scripts (cmake/KRStvDebTrigger.cmake).
set(KRSTV_DEB_RUNTIME "libkrstv${PROJECT_VERSION_MAJOR}")
set(KRSTV_DEB_DEVELOPMENT libkrstv-dev)

# Only in the packages: a plain install (any prefix) leaves them out.
set(KRSTV_DEB_CHANGELOG "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
execute_process(COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog"
    OUTPUT_FILE "${KRSTV_DEB_CHANGELOG}" COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/packaging/changelog")
foreach(pair "runtime;${KRSTV_DEB_RUNTIME}" "development;${KRSTV_DEB_DEVELOPMENT}")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${KRSTV_DEB_CHANGELOG}"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}"
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krstv)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "KRStv")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Each package's description below starts with its own synopsis; CPack prepends the summary to
# it unless the summary is CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KRStv developers <krstv@localhost>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${KRSTV_DEB_RUNTIME}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Storage variable class library
Named, typed variables that carry their own definition. This package holds
the shared libraries libKRStv, libKRGen, libKRTxts and libKRStvJson (its
definitions and values as JSON documents).")
# Depends from the libraries' own needs (libc, libstdc++, ICU); shlibs file and ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The packaged libraries are stripped and their debug symbols dropped (CPack's -dbgsym package
# lists absolute build paths in its md5sums and carries no copyright; the build tree keeps them).
set(CPACK_STRIP_FILES ON)
# CPack calls ldconfig from postinst and postrm; Debian wants the trigger instead.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/KRStvDebTrigger.cmake")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${KRSTV_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Storage variable class library (development files)
Headers, the CMake package (targets KRStv::KRStv, KRStv::KRGen, KRStv::KRTxts,
KRStv::KRStvJson and the function krstv_add_module) and the pkg-config files
(krstv, krgen, krtxts, krstvjson).")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${KRSTV_DEB_RUNTIME} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), libboost1.81-dev | libboost-dev (>= 1.81)")

include(CPack)
