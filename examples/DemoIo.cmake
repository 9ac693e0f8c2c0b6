# The example program's input and output (examples/DemoIo.h), a static library that the tool
# krstv shares; included by both, defined once.
if(NOT TARGET krstv_demo_io)
    add_library(krstv_demo_io STATIC "${CMAKE_CURRENT_LIST_DIR}/DemoIo.cpp")
    target_include_directories(krstv_demo_io PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
    target_link_libraries(krstv_demo_io PUBLIC KRStv)
    krstv_target_warnings(krstv_demo_io)
endif()
