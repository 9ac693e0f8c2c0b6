# Sources and public headers of this subsystem (paths relative to the project root).
set(KRSTV_SOURCES_CONTAINERS
    src/containers/KRStvKeyMapping.cpp
    src/containers/KRStvNameIndex.cpp
    src/containers/KRStvNameIndex.h
    src/containers/KRStvStorageVariableContainer.cpp
    src/containers/KRStvStorageVariableInfo.cpp
    src/containers/KRStvValueContainer.cpp)
set(KRSTV_HEADERS_CONTAINERS
    include/KRGenHandleMap.h
    include/KRStvValueContainer.h
    include/KRStvStorageVariableContainer.h
    include/KRStvKeyMapping.h
    include/KRStvStorageVariableInfo.h
)
