# Cross build for Linux with Debian's cross compiler for QUORVEL_LINUX_TRIPLE
# on QUORVEL_LINUX_PROCESSOR, included by the toolchain files of the Linux
# cross builds: the compilers, and the target's headers and libraries from
# /usr/TRIPLE. Each toolchain file sets CTest's emulator itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORVEL_LINUX_PROCESSOR})

set(triple ${QUORVEL_LINUX_TRIPLE})
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
