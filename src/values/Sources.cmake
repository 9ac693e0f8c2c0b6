# Sources and public headers of this subsystem (paths relative to the project root).
set(KRSTV_SOURCES_VALUES
    src/values/KRStvValue.cpp
    src/values/KRStvValueData.cpp
    src/values/KRStvValueDetail.h
    src/values/KRStvValueOrder.h
    src/values/KRStvValueTypes.h)
set(KRSTV_HEADERS_VALUES
    include/KRStvValue.h
)
