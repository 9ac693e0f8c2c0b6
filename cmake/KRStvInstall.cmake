# Installs the three libraries with their headers, a CMake package (KRStv::KRStv,
# KRStv::KRGen, KRStv::KRTxts) and pkg-config files.
include(CMakePackageConfigHelpers)

set(KRSTV_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/KRStv")

install(TARGETS KRGen KRTxts KRStv
    EXPORT KRStvTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KRStv)

install(EXPORT KRStvTargets
    NAMESPACE KRStv::
    DESTINATION ${KRSTV_INSTALL_CMAKEDIR})

configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/KRStvConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/KRStvConfig.cmake"
    INSTALL_DESTINATION ${KRSTV_INSTALL_CMAKEDIR})
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/KRStvConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/KRStvConfig.cmake"
    "${PROJECT_BINARY_DIR}/KRStvConfigVersion.cmake"
    DESTINATION ${KRSTV_INSTALL_CMAKEDIR})

# pkg-config: one file per library; krstv requires the other two.
foreach(pc krgen krtxts krstv)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in" "${PROJECT_BINARY_DIR}/${pc}.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
