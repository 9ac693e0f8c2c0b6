# Installs the four libraries with their headers, a CMake package (KRStv::KRStv,
# KRStv::KRGen, KRStv::KRTxts, KRStv::KRStvJson, krstv_add_module) and pkg-config files. The
# installed tree is relocatable: the libraries find each other beside themselves, and the CMake
# package and the pkg-config files derive the prefix from where they are found.
#
# Two components, the split of the Debian packages: "runtime" (the shared libraries) and
# "development" (headers, link names, CMake package, pkg-config files, JSON Schemas). The tool
# krstv installs its own (tools/krstv/CMakeLists.txt).
include(CMakePackageConfigHelpers)

set(KRSTV_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/KRStv")

# The libraries lie in one directory and depend on each other: each looks beside itself first.
if(APPLE)
    set_target_properties(KRGen KRTxts KRStv KRStvJson PROPERTIES INSTALL_RPATH "@loader_path")
elseif(NOT WIN32)
    set_target_properties(KRGen KRTxts KRStv KRStvJson PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS KRGen KRTxts KRStv KRStvJson
    EXPORT KRStvTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KRStv COMPONENT development)

install(EXPORT KRStvTargets
    NAMESPACE KRStv::
    DESTINATION ${KRSTV_INSTALL_CMAKEDIR}
    COMPONENT development)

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
    "${PROJECT_SOURCE_DIR}/cmake/KRStvModule.cmake"
    DESTINATION ${KRSTV_INSTALL_CMAKEDIR}
    COMPONENT development)

# The JSON Schemas of the documents that libKRStvJson reads and writes.
install(FILES "${PROJECT_SOURCE_DIR}/json/schema/definitions.schema.json"
    "${PROJECT_SOURCE_DIR}/json/schema/values.schema.json"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/krstv/schema"
    COMPONENT development)

# pkg-config: one file per library; krstv requires krgen and krtxts, krstvjson requires krstv.
# The prefix is taken relative to the file's own directory, so the files stay right wherever the
# tree is installed.
set(KRSTV_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(KRSTV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(KRSTV_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
    file(RELATIVE_PATH KRSTV_PC_UP "/root/${KRSTV_PC_DIR}" "/root")
    string(REGEX REPLACE "/$" "" KRSTV_PC_UP "${KRSTV_PC_UP}")
    set(KRSTV_PC_PREFIX "\${pcfiledir}/${KRSTV_PC_UP}")
    set(KRSTV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(KRSTV_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/KRStv")
else()
    set(KRSTV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/KRStv")
endif()
foreach(pc krgen krtxts krstv krstvjson)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in" "${PROJECT_BINARY_DIR}/${pc}.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/${pc}.pc" DESTINATION ${KRSTV_PC_DIR}
        COMPONENT development)
endforeach()

if(NOT WIN32 AND NOT APPLE)
    include(KRStvPackaging)
endif()
