# The same program without CMake. krstv.pc requires krgen.pc and krtxts.pc, which lie beside
# it; PKG_CONFIG_PATH is not needed for the Debian package. The run path lets the program find
# the libraries of a tree outside the system's library directories.
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
c++ -std=c++17 hello.cpp -o hello $(pkg-config --cflags --libs krstv) \
    -Wl,-rpath,"$(pkg-config --variable=libdir krstv)"
./hello
