# WebAssembly build (preset wasm): Debian's clang-16 and wasm-ld-16, with the
# headers of Debian's wasi-libc and libc++-16-dev-wasm32. The module is a
# position-independent side module for the emscripten target, the ABI that
# SQLite's own WebAssembly build (@sqlite.org/sqlite-wasm) has: clang
# ignores -fPIC for wasm32-wasi and wasm32-unknown-unknown. Only compiling
# is tried at configure time; cmake/Wasm.cmake links with wasm-ld itself.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(QUORVEL_WASM ON)

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET wasm32-unknown-emscripten)
set(CMAKE_CXX_COMPILER_TARGET wasm32-unknown-emscripten)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(QUORVEL_WASM_LD wasm-ld-16 CACHE FILEPATH "The WebAssembly linker")
set(QUORVEL_WASI_SYSROOT /usr CACHE PATH
  "Where wasi-libc is: include/wasm32-wasi and lib/wasm32-wasi")
set(QUORVEL_WASM_LIBCXX_INCLUDE /usr/lib/llvm-16/include/wasm32-wasi/c++/v1 CACHE PATH
  "libc++'s headers for wasm32")

set(CMAKE_FIND_ROOT_PATH ${QUORVEL_WASI_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
