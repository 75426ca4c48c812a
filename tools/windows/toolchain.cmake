# 64-bit Windows with Debian's mingw-w64 posix compilers (C++ threads).
# KESTRUNE_WIN_PREFIX is the folder the Windows libraries were installed in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Look for libraries only in the mingw sysroot and our own prefix, programs
# only on the build machine (our prefix before the sysroot, which may hold
# a zlib of its own). Passed on to try_compile's projects as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${KESTRUNE_WIN_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH ${KESTRUNE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs (and GoogleTest's discovery) through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
