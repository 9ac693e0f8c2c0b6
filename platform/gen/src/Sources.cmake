# Sources of the general support library stand-in (relative to platform/gen).
set(KRGEN_SOURCES
    src/KRGenConvert.cpp
    src/KRGenConvertTime.cpp
    src/KRGenOsInfo.cpp
    src/KRGenStringDefines.cpp
    src/KRGenTime.cpp
    src/KRGenLocaleData.cpp
    src/KRGenStringFormatter.cpp
    src/KRGenTimeStringFormatter.cpp)
