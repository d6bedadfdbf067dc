# Cross-compiles sgedit for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which GoogleTest needs) and runs what it builds under Wine.
# Everything is linked statically, so the .exe needs no DLL of its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and GoogleTest's discovery run the programs through Wine, in one
# prefix kept under the build tree (a fresh one costs some 700 MB and
# seconds, and the user's own ~/.wine stays untouched). WINEDEBUG=-all keeps
# Wine's diagnostics out of the test output. The launcher is not on PATH.
set(SGEDIT_WINE "/usr/lib/wine/wine64" CACHE FILEPATH "Wine's 64-bit launcher")
set(SGEDIT_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env "WINEPREFIX=${SGEDIT_WINEPREFIX}" WINEDEBUG=-all "${SGEDIT_WINE}")
