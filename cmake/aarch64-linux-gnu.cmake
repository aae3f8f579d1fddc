# Cross build for 64-bit ARM Linux, with the C library and libstdc++ of
# Debian's g++-aarch64-linux-gnu. Test programs run under qemu-user with the
# target's libraries from /usr/aarch64-linux-gnu (CTest's emulator).
set(QUORVEL_LINUX_TRIPLE aarch64-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${triple})
