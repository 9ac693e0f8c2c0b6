# Debian packages, built by CPack from the install components (see scripts/make-packages, which
# configures a tree for /usr, where the libraries go to the multiarch directory):
#   libkrstv<soversion>  the four shared libraries
#   libkrstv-dev         headers, link names, CMake package, pkg-config files, the JSON
#                        Schemas; depends on the runtime package of exactly this version and on
#                        the Boost headers
#   krstv-tools          the command-line tool krstv and its manual page (where it is built);
#                        depends on the runtime package of exactly this version
# Each carries the Debian copyright and changelog of packaging/; the ldconfig trigger replaces
# CPack's maintainer scripts (cmake/KRStvDebTrigger.cmake).
set(KRSTV_DEB_RUNTIME "libkrstv${PROJECT_VERSION_MAJOR}")
set(KRSTV_DEB_DEVELOPMENT libkrstv-dev)
set(KRSTV_DEB_TOOLS krstv-tools)
# component=package, for each package built
set(KRSTV_DEB_COMPONENTS "runtime=${KRSTV_DEB_RUNTIME}" "development=${KRSTV_DEB_DEVELOPMENT}")
if(TARGET krstv)
    list(APPEND KRSTV_DEB_COMPONENTS "tools=${KRSTV_DEB_TOOLS}")
endif()

# Only in the packages: a plain install (any prefix) leaves them out.
set(KRSTV_DEB_CHANGELOG "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
execute_process(COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog"
    OUTPUT_FILE "${KRSTV_DEB_CHANGELOG}" COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/packaging/changelog")
foreach(pair IN LISTS KRSTV_DEB_COMPONENTS)
    string(REPLACE "=" ";" pair "${pair}")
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
if(TARGET krstv)
    list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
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

# The tool: its libraries are those of the runtime package, which dpkg-shlibdeps finds in the
# build tree but knows no package of; the dependency on them is given here.
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${KRSTV_DEB_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "Storage variable class library (command-line tool)
The tool krstv validates the JSON definitions and values documents of storage
variables, checks name=value input against their definitions and prints the
documents' JSON Schemas.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}" "${PROJECT_BINARY_DIR}/json"
    "${PROJECT_BINARY_DIR}/platform/gen" "${PROJECT_BINARY_DIR}/platform/txts")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
    "${KRSTV_DEB_RUNTIME} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

include(CPack)
