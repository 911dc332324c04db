# Cross build for 64-bit Windows with the MinGW-w64 compiler (POSIX thread model), linked
# statically so the programs need no DLLs, with the programs run under wine wherever the build
# or the tests run them.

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

# The 64-bit loader itself (the wine launcher script would pick a loader by the program's
# header, but Debian installs the 64-bit one alone), through a script that starts a program
# again when wine failed to start it at all.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_start.sh)

# No googletest is packaged for MinGW; its sources (Debian's googletest package) are built
# with the tests.
set(QUORVELN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest sources to build")

# Wine sees the Linux file system as drive Z:. The tests are handed the paths of the programs
# and of the test data with the drive in front, since a path without one would be taken from
# the root of whatever drive the test has changed to.
set(QUORVELN_TEST_PATH_PREFIX "Z:" CACHE STRING "Put in front of the absolute paths the tests get")
