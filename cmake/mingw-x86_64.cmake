# Toolchain for the x86_64 Windows build (see mingw-common.cmake).
set(QUORVEL_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
