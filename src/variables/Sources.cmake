# Sources and public headers of this subsystem (paths relative to the project root).
set(KRSTV_SOURCES_VARIABLES
    src/variables/KRStvProperties.cpp
    src/variables/KRStvStorageVariable.cpp
    src/variables/KRStvVisitor.cpp
    src/variables/KRStvStorageVariablesFactory.cpp)
set(KRSTV_HEADERS_VARIABLES
    include/KRStvProperties.h
    include/KRStvStorageVariable.h
    include/KRStvVisitor.h
    include/KRGenFactory.h
    include/KRStvStorageVariablesFactory.h
)
