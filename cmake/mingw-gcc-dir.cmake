# The folder of Debian's MinGW-w64 g++ for QUORVEL_MINGW_GCC_TRIPLE with the
# posix thread model (lib/gcc/TRIPLE/VERSION-posix, which clang does not
# look in), as QUORVEL_MINGW_GCC_DIR: its libstdc++ headers and libraries
# serve the Windows builds' C++ code. Included by the Windows toolchain files.
file(GLOB QUORVEL_MINGW_GCC_DIR LIST_DIRECTORIES true /usr/lib/gcc/${QUORVEL_MINGW_GCC_TRIPLE}/*-posix)
if(NOT QUORVEL_MINGW_GCC_DIR)
  message(FATAL_ERROR "no /usr/lib/gcc/${QUORVEL_MINGW_GCC_TRIPLE}/*-posix (scripts/install-deps.sh windows)")
endif()
list(GET QUORVEL_MINGW_GCC_DIR -1 QUORVEL_MINGW_GCC_DIR)
