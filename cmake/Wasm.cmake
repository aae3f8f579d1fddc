# The WebAssembly build (preset wasm, toolchain cmake/wasm32.cmake), in place
# of the native targets:
#
#   quorvel_sqlite_ext.wasm   the extension as a side module for SQLite's
#                             own WebAssembly build, from the sources of the
#                             static library (SQLITE_CORE: every SQLite call
#                             is a wasm import that the loader in
#                             packaging/npm/wasm/ satisfies with SQLite's own
#                             export); the portable compare
#   tests/quorvel_wasm_model.wasm
#                             with the tests: the model of the order and the
#                             test sets for wasm32-wasi, run under Node's
#                             WASI by tests/wasm (make test-wasm)
set(sqlite_ext_dir ${PROJECT_SOURCE_DIR}/lib/core/sqlite_ext)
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
add_library(quorvel_wasm_objects OBJECT
  ${sqlite_ext_dir}/dirtraverse.cpp ${sqlite_ext_dir}/dirtraverse_portable.cpp ${sqlite_ext_dir}/server_path.cpp
  ${sqlite_ext_dir}/extension.cpp ${sqlite_ext_dir}/sql_callbacks.cpp)
target_compile_definitions(quorvel_wasm_objects PRIVATE SQLITE_CORE)
target_compile_options(quorvel_wasm_objects PRIVATE -fPIC ${wasm_compile_options})
target_include_directories(quorvel_wasm_objects PRIVATE ${sqlite_ext_dir} ${PROJECT_SOURCE_DIR}/include)
target_include_directories(quorvel_wasm_objects SYSTEM PRIVATE
  ${QUORVEL_WASM_LIBCXX_INCLUDE} ${wasi_include} ${CMAKE_BINARY_DIR}/sqlite-headers)

# A side module: its data placed and its table slots given by the loader
# (dylink.0 says how much of each), every undefined symbol an import
# (SQLite's routines), exports the entry point only (and wasm-ld's
# relocation and constructor functions).
set(wasm_module ${CMAKE_BINARY_DIR}/quorvel_sqlite_ext.wasm)
add_custom_command(OUTPUT ${wasm_module}
  COMMAND ${QUORVEL_WASM_LD} --experimental-pic -shared --strip-all -O2
    -o ${wasm_module} $<TARGET_OBJECTS:quorvel_wasm_objects> ${wasi_lib}/libc.a
  DEPENDS quorvel_wasm_objects $<TARGET_OBJECTS:quorvel_wasm_objects>
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(quorvel_sqlite_ext_wasm ALL DEPENDS ${wasm_module})

if(QUORVEL_BUILD_TESTS)
  # The model for wasm32-wasi (its own target and runtime: a WASI command),
  # with the portable compare of the same sources built beside it.
  set(model_program ${CMAKE_BINARY_DIR}/tests/quorvel_wasm_model.wasm)
  set(model_source ${PROJECT_SOURCE_DIR}/tests/wasm/model_cases.cpp)
  file(GLOB model_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/model/*.hpp)
  file(GLOB sqlite_ext_headers CONFIGURE_DEPENDS ${sqlite_ext_dir}/*.hpp)
  add_custom_command(OUTPUT ${model_program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
    COMMAND ${CMAKE_CXX_COMPILER} --target=wasm32-wasi --sysroot=${QUORVEL_WASI_SYSROOT} -fuse-ld=lld
      -std=c++20 -O2 ${wasm_compile_options} -isystem ${QUORVEL_WASM_LIBCXX_INCLUDE}
      -I${sqlite_ext_dir} -I${PROJECT_SOURCE_DIR}/tests/model
      ${model_source} ${sqlite_ext_dir}/dirtraverse.cpp ${sqlite_ext_dir}/dirtraverse_portable.cpp
      -o ${model_program}
    DEPENDS ${model_source} ${model_headers} ${sqlite_ext_dir}/dirtraverse.cpp ${sqlite_ext_dir}/dirtraverse_portable.cpp
      ${sqlite_ext_headers}
    VERBATIM)
  add_custom_target(quorvel_wasm_model ALL DEPENDS ${model_program})
endif()
