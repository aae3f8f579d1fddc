# What every toolchain file of a cross build shares, included after it has
# set CMAKE_FIND_ROOT_PATH to the target's root: programs are the build
# machine's, and libraries, headers and packages come from the target's
# root alone, so that nothing of the build machine's own is linked in.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
