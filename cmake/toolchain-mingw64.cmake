# Cross-compiles for 64-bit Windows with Debian's MinGW-w64. Use:
#   cmake -S . -B build-win -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DTOVANE_BUILD_APP=OFF
#
# The "-posix" compilers use the POSIX thread model (winpthreads), which is
# what gives std::thread, std::mutex and std::condition_variable; the default
# "-win32" variant of GCC 12 lacks them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVANE_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${TOVANE_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOVANE_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static executables: no libstdc++, libgcc or winpthread DLLs to carry
# next to the .exe files, so they run as they are on a Windows machine and
# under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets ctest and add_test run the .exe files here, through Wine.
find_program(TOVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT TOVANE_WINE64)
  find_program(TOVANE_WINE64 NAMES wine64 wine)
endif()
if(TOVANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVANE_WINE64})
endif()
