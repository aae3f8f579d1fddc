# Cross build for 32-bit x86 Linux (code for any i686: SSE2 only where a
# file asks for it), with the C library and libstdc++ of Debian's
# g++-i686-linux-gnu. This x86-64 kernel runs the test programs itself;
# CTest starts them through the target's dynamic loader with the target's
# libraries from /usr/i686-linux-gnu, which the cross compiler's own
# packages (libc6-i386-cross, libstdc++6-i386-cross) install, so no i386
# architecture is needed on the machine.
set(QUORVEL_LINUX_TRIPLE i686-linux-gnu)
set(QUORVEL_LINUX_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/${triple}/lib/ld-linux.so.2 --library-path /usr/${triple}/lib)
