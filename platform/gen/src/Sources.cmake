# Sources of the general support library stand-in (relative to platform/gen). Locale data and
# the default locale come from ICU on Linux and from the operating system on Windows.
if(WIN32)
    set(KRGEN_PLATFORM_SOURCES src/KRGenOsInfoWin.cpp src/KRGenLocaleDataWin.cpp)
else()
    set(KRGEN_PLATFORM_SOURCES src/KRGenOsInfo.cpp src/KRGenLocaleData.cpp)
endif()
set(KRGEN_SOURCES
    src/KRGenConvert.cpp
    src/KRGenConvertTime.cpp
    src/KRGenLocaleCache.cpp
    src/KRGenStringDefines.cpp
    src/KRGenTime.cpp
    ${KRGEN_PLATFORM_SOURCES}
    src/KRGenStringFormatter.cpp
    src/KRGenTimeStringFormatter.cpp)
