# Toolchain for the i686 Windows build (see mingw-common.cmake).
set(QUORVEL_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
