# Debian packages, built by CPack from the install components (see scripts/make-packages, which
# configures a tree for /usr, where the libraries go to the multiarch directory):
#   libkrstv<soversion>  the three shared libraries
#   libkrstv-dev         headers, link names, CMake package, pkg-config files; depends on the
#                        runtime package of exactly this version and on the Boost headers
set(KRSTV_DEB_RUNTIME "libkrstv${PROJECT_VERSION_MAJOR}")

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
Named, typed variables that carry their own definition. This package holds the shared
libraries libKRStv, libKRGen and libKRTxts.")
# Depends from the libraries' own needs (libc, libstdc++, ICU); shlibs file and ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkrstv-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Storage variable class library (development files)
Headers, the CMake package (targets KRStv::KRStv, KRStv::KRGen, KRStv::KRTxts and the
function krstv_add_module) and the pkg-config files (krstv, krgen, krtxts).")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${KRSTV_DEB_RUNTIME} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), libboost1.81-dev | libboost-dev (>= 1.81)")

include(CPack)
