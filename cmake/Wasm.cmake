# The WebAssembly build (preset wasm, toolchain cmake/wasm32.cmake), in place
# of the native targets:
#
#   quorvel_sqlite_ext.wasm   the extension as a side module for SQLite's
#                             own WebAssembly build, from the sources of the
#                             static library (SQLITE_CORE: every SQLite call
#                             is a wasm import that the loader in
#                             packaging/npm/wasm/ satisfies with SQLite's own
#                             export); the portable compare
#   quorvel_sqlite_ext_simd128.wasm
#                             the same with the SIMD128 compare
#                             (lib/order/compare_simd128.cpp), which the
#                             loader picks where the engine has SIMD128
#   tests/quorvel_wasm_model[_simd128].wasm
#                             with the tests: the model of the order and the
#                             test sets for wasm32-wasi, and each module's
#                             compare, run under Node's WASI by tests/wasm
#                             (make test-wasm)
set(lib_dir ${PROJECT_SOURCE_DIR}/lib)
set(wasi_include ${QUORVEL_WASI_SYSROOT}/include/wasm32-wasi)
set(wasi_lib ${QUORVEL_WASI_SYSROOT}/lib/wasm32-wasi)
foreach(path ${wasi_include}/string.h ${wasi_lib}/libc.a ${QUORVEL_WASM_LIBCXX_INCLUDE}/cstddef)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no ${path}: scripts/install-deps.sh wasm installs wasi-libc and libc++-16-dev-wasm32")
  endif()
endforeach()

# SQLite's headers (declarations only; nothing of SQLite is compiled here),
# copied out of the folder they come from so that no other header of it is
# on the include path.
set(QUORVEL_WASM_SQLITE_HEADERS /usr/include CACHE PATH "Folder with sqlite3.h and sqlite3ext.h")
foreach(header sqlite3.h sqlite3ext.h)
  configure_file(${QUORVEL_WASM_SQLITE_HEADERS}/${header} ${CMAKE_BINARY_DIR}/sqlite-headers/${header} COPYONLY)
endforeach()

# libc++ and wasi-libc headers with no C++ runtime linked: the module uses
# templates and inline functions of the library only, and memchr/strchr of
# wasi-libc. wasi-libc's headers refuse any target but WASI; their
# declarations hold for the emscripten target, whose C ABI on wasm32 is the
# same.
set(wasm_compile_options -fno-exceptions -fno-rtti -fvisibility=hidden -fvisibility-inlines-hidden
    -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow
    -nostdinc++ -D__wasi__)
# The objects of the modules: what both share, and the compare of each.
set(wasm_include_dirs ${lib_dir} ${PROJECT_SOURCE_DIR}/include)
set(wasm_system_include_dirs ${QUORVEL_WASM_LIBCXX_INCLUDE} ${wasi_include} ${CMAKE_BINARY_DIR}/sqlite-headers)
function(quorvel_wasm_objects target)
  add_library(${target} OBJECT ${ARGN})
  target_compile_definitions(${target} PRIVATE SQLITE_CORE)
  target_compile_options(${target} PRIVATE -fPIC ${wasm_compile_options})
  target_include_directories(${target} PRIVATE ${wasm_include_dirs})
  target_include_directories(${target} SYSTEM PRIVATE ${wasm_system_include_dirs})
endfunction()
quorvel_wasm_objects(quorvel_wasm_common ${lib_dir}/server_path/server_path.cpp ${lib_dir}/sqlite/entry_point.cpp)
# The compare and the choice of its build (lib/order), per module:
# the portable build alone, and the SIMD128 build (with the portable one,
# which every target has).
include(${PROJECT_SOURCE_DIR}/cmake/CompareBuilds.cmake)
quorvel_compare_build_sources(portable portable_sources portable_definitions)
set(order_sources ${lib_dir}/order/level_walk.cpp ${lib_dir}/order/compare_builds.cpp)
quorvel_wasm_objects(quorvel_wasm_portable ${order_sources} ${portable_sources})
quorvel_compare_build_sources("portable;simd128" simd128_sources simd128_definitions)
quorvel_wasm_objects(quorvel_wasm_simd128 ${order_sources} ${simd128_sources})
target_compile_definitions(quorvel_wasm_simd128 PRIVATE ${simd128_definitions})
target_compile_options(quorvel_wasm_simd128 PRIVATE -msimd128)

# quorvel_wasm_module(FILE COMPARE_OBJECTS): a side module, its data placed
# and its table slots given by the loader (dylink.0 says how much of each),
# every undefined symbol an import (SQLite's routines), exporting the entry
# point only (and wasm-ld's relocation and constructor functions).
function(quorvel_wasm_module file compare)
  set(output ${CMAKE_BINARY_DIR}/${file})
  add_custom_command(OUTPUT ${output}
    COMMAND ${QUORVEL_WASM_LD} --experimental-pic -shared --strip-all -O2 -o ${output}
      $<TARGET_OBJECTS:quorvel_wasm_common> $<TARGET_OBJECTS:${compare}> ${wasi_lib}/libc.a
    DEPENDS quorvel_wasm_common ${compare}
      $<TARGET_OBJECTS:quorvel_wasm_common> $<TARGET_OBJECTS:${compare}>
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${compare}_module ALL DEPENDS ${output})
endfunction()
# The portable compare (any engine), and the SIMD128 one, which the loader
# picks where WebAssembly.validate() accepts SIMD128.
quorvel_wasm_module(quorvel_sqlite_ext.wasm quorvel_wasm_portable)
quorvel_wasm_module(quorvel_sqlite_ext_simd128.wasm quorvel_wasm_simd128)

if(QUORVEL_BUILD_TESTS)
  # The model for wasm32-wasi (its own target and runtime: a WASI command),
  # with a build of the compare of the same sources beside it: one program
  # for each module's compare.
  set(model_source ${PROJECT_SOURCE_DIR}/tests/wasm/model_cases.cpp)
  file(GLOB model_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/model/*.hpp ${PROJECT_SOURCE_DIR}/tests/support/*.hpp)
  file(GLOB order_headers CONFIGURE_DEPENDS ${lib_dir}/order/*.hpp)
  function(quorvel_wasm_model name compare_source)
    set(program ${CMAKE_BINARY_DIR}/tests/${name})
    add_custom_command(OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
      COMMAND ${CMAKE_CXX_COMPILER} --target=wasm32-wasi --sysroot=${QUORVEL_WASI_SYSROOT} -fuse-ld=lld
        -std=c++20 -O2 ${wasm_compile_options} ${ARGN} -isystem ${QUORVEL_WASM_LIBCXX_INCLUDE}
        -I${lib_dir} -I${PROJECT_SOURCE_DIR}/tests/model -I${PROJECT_SOURCE_DIR}/tests/support
        ${model_source} ${order_sources} ${compare_source} -o ${program}
      DEPENDS ${model_source} ${model_headers} ${order_headers} ${order_sources}
        ${compare_source}
      VERBATIM)
    add_custom_target(${name}_program ALL DEPENDS ${program})
  endfunction()
  quorvel_wasm_model(quorvel_wasm_model.wasm "${portable_sources}")
  list(TRANSFORM simd128_definitions PREPEND -D OUTPUT_VARIABLE simd128_flags)
  quorvel_wasm_model(quorvel_wasm_model_simd128.wasm "${simd128_sources}" -msimd128 ${simd128_flags})
endif()
