# Cross build for 32-bit ARM Linux, Debian's armhf ABI: ARMv7-A, VFPv3-D16,
# hard float, Thumb-2 (the defaults of Debian's arm-linux-gnueabihf-gcc,
# stated here for clang), with the C library and libstdc++ of Debian's
# g++-arm-linux-gnueabihf. NEON is not part of that baseline: only the NEON
# build of the compare is compiled with it (cmake/CompareBuilds.cmake), and
# the entry point registers it where AT_HWCAP reports NEON. Test programs
# run under qemu-user as a Cortex-A15, a CPU with NEON, with the target's
# libraries from /usr/arm-linux-gnueabihf (CTest's emulator); the preset
# runs the compare's tests again as CPUs with and without NEON.
set(QUORVEL_LINUX_TRIPLE arm-linux-gnueabihf)
# As uname -m names a Raspberry Pi 2 and later on a 32-bit system.
set(QUORVEL_LINUX_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

set(armhf_abi "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -mthumb")
set(CMAKE_C_FLAGS_INIT "${armhf_abi}")
set(CMAKE_CXX_FLAGS_INIT "${armhf_abi}")
set(CMAKE_ASM_FLAGS_INIT "${armhf_abi}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu cortex-a15 -L /usr/${triple})
