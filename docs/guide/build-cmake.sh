# In the directory of CMakeLists.txt and hello.cpp; PREFIX is where the library is installed
# (cmake --install BUILD_DIR --prefix "$PREFIX"). With the Debian package libkrstv-dev, which
# installs under /usr, leave -DCMAKE_PREFIX_PATH out.
cmake -S . -B build -DCMAKE_PREFIX_PATH="$PREFIX"
cmake --build build
./build/hello
