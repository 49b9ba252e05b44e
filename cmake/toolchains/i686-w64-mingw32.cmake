# Cross build for 32-bit Windows with Debian's g++-mingw-w64-i686-posix:
#   cmake -G Ninja -S . -B build-win32
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-w64-mingw32.cmake
#         -DVORNALUX_TOOLS_DIR=<native build>/tools   (scripts/windows.sh does this)
set(VORNALUX_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCommon.cmake)
