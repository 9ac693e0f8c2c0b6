# Sources and public headers of this subsystem (paths relative to the project root).
set(KRSTV_SOURCES_CHECKING
    src/checking/KRStvValueChecker.cpp
    src/checking/KRStvValueFormatter.cpp
    src/checking/KRStvFormatDetail.h)
set(KRSTV_HEADERS_CHECKING
    include/KRStvValueChecker.h
    include/KRStvValueFormatter.h
)
