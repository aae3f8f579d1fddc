# Cross build for Linux on QUORVEL_LINUX_PROCESSOR for Debian's
# QUORVEL_LINUX_TRIPLE, included by the toolchain files of the Linux cross
# builds: clang for that triple, with the target's C library and libstdc++
# from Debian's cross packages (/usr/TRIPLE, which clang finds itself).
# Each toolchain file sets CTest's emulator itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_LINUX_PROCESSOR})
set(QUORVEL_TARGET_TRIPLE ${QUORVEL_LINUX_TRIPLE})
set(triple ${QUORVEL_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
include(${CMAKE_CURRENT_LIST_DIR}/clang.cmake)
