# Cross build for Windows on QUORVEL_MINGW_ARCH (i686 or x86_64), included
# by the two toolchain files: clang for TRIPLE-w64-mingw32, with the headers
# and libraries of Debian's MinGW-w64. The C++ headers and libraries are
# those of its g++ with the posix thread model, so that the tests can use
# std::thread (mingw-gcc-dir.cmake). Test executables are linked statically
# and run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_MINGW_ARCH})
set(QUORVEL_TARGET_TRIPLE ${QUORVEL_MINGW_ARCH}-w64-mingw32)
set(triple ${QUORVEL_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})

set(QUORVEL_MINGW_GCC_TRIPLE ${triple})
include(${CMAKE_CURRENT_LIST_DIR}/mingw-gcc-dir.cmake)
set(gcc_dir ${QUORVEL_MINGW_GCC_DIR})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${gcc_dir}/include/c++ ${gcc_dir}/include/c++/${triple})
set(QUORVEL_SHARED_LINKER_FLAGS "-L${gcc_dir}")
set(QUORVEL_MODULE_LINKER_FLAGS "-L${gcc_dir}")
set(QUORVEL_EXE_LINKER_FLAGS "-L${gcc_dir} -static -pthread")
include(${CMAKE_CURRENT_LIST_DIR}/clang.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
