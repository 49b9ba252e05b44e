# Shared part of the mingw-w64 cross toolchains; the including file sets VORNALUX_MINGW_TRIPLE
# (i686-w64-mingw32 or x86_64-w64-mingw32) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model: std::thread and std::mutex need it (the win32 model lacks them).
set(CMAKE_C_COMPILER ${VORNALUX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNALUX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNALUX_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw sysroot only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORNALUX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and module carries its own libgcc, libstdc++ and winpthread, so that it needs
# nothing beyond the system DLLs (wine, or a Windows machine without a mingw runtime).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, in a prefix of their own, without a display.
set(VORNALUX_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix the cross-built programs run in")
find_program(VORNALUX_WINE wine)
if(VORNALUX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${VORNALUX_WINEPREFIX} WINEDEBUG=-all
        ${VORNALUX_WINE})
endif()
