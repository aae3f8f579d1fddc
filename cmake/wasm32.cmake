# WebAssembly build (preset wasm): clang and wasm-ld (cmake/clang.cmake),
# with the headers of Debian's wasi-libc and libc++'s wasm32 package. The module is a
# position-independent side module for the emscripten target, the ABI that
# SQLite's own WebAssembly build (@sqlite.org/sqlite-wasm) has: clang
# ignores -fPIC for wasm32-wasi and wasm32-unknown-unknown.
#
# libc++ and wasi-libc headers with no C++ runtime linked: the module uses
# templates and inline functions of the library only, and memchr/strchr of
# wasi-libc. wasi-libc's headers refuse any target but WASI; their
# declarations hold for the emscripten target, whose C ABI on wasm32 is the
# same (-nostdinc++ -D__wasi__: lib/CMakeLists.txt). The test programs are
# WASI commands (tests/wasm/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(QUORVEL_WASM ON)

set(QUORVEL_TARGET_TRIPLE wasm32-unknown-emscripten)
set(QUORVEL_WASI_SYSROOT /usr CACHE PATH
  "Where wasi-libc is: include/wasm32-wasi and lib/wasm32-wasi")
set(CMAKE_FIND_ROOT_PATH ${QUORVEL_WASI_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/clang.cmake)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(QUORVEL_WASM_LIBCXX_INCLUDE /usr/lib/llvm${llvm}/include/wasm32-wasi/c++/v1 CACHE PATH
  "libc++'s headers for wasm32")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${QUORVEL_WASM_LIBCXX_INCLUDE} ${QUORVEL_WASI_SYSROOT}/include/wasm32-wasi)

# A side module: its data placed and its table slots given by the loader
# (dylink.0 says how much of each), every undefined symbol an import
# (SQLite's routines), exporting the entry point only (and wasm-ld's
# relocation and constructor functions).
set(CMAKE_CXX_CREATE_SHARED_MODULE
  "${QUORVEL_WASM_LD} --experimental-pic -shared --strip-all -O2 -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
