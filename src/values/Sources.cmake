# Sources and public headers of this subsystem (paths relative to the project root).
set(KRSTV_SOURCES_VALUES
    src/values/KRStvValue.cpp
    src/values/KRStvValueData.cpp
    src/values/KRStvValueDetail.h
    src/values/KRStvSimd.h
    src/values/KRStvValueOrder.h
    src/values/order/KRStvOrderDigits.h
    src/values/order/KRStvOrderDouble.h
    src/values/order/KRStvOrderDuration.h
    src/values/order/KRStvOrderInt.h
    src/values/order/KRStvOrderTime.h
    src/values/KRStvValueTypes.h
    src/KRStvNameTable.h)
set(KRSTV_HEADERS_VALUES
    include/KRStvValue.h
)
