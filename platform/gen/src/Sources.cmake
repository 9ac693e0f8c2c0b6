# Sources of the general support library stand-in (relative to platform/gen).
set(KRGEN_SOURCES
    src/KRGenPlaceholder.cpp)
