# Which builds of the DIRTRAVERSE compare a target has (the list itself is
# lib/order/compare_builds.hpp): the portable build always, and
# one with the blocks of the target's vector instructions. Decided here
# once, from the target processor; the WebAssembly build (lib/CMakeLists.txt)
# names the build of each of its two modules instead.
#
# quorvel_compare_builds(OUT_BUILDS)
#   the builds of this target: portable, plus sse2 on x86 (on 32-bit x86
#   compiled alone with SSE2 and chosen at run time) and avx2 on x86-64
#   (compiled alone with AVX2, chosen at run time), or neon on arm64
# quorvel_compare_build_sources(BUILDS OUT_SOURCES OUT_DEFINITIONS)
#   their sources (lib/order/compare_<name>.cpp) and the
#   definitions that tell the code which builds exist (QUORVEL_HAS_<NAME>_BUILD)
# quorvel_compare_objects(TARGET BUILDS)
#   an object library TARGET of those builds' units, compiled with the
#   compiler chosen for the compare on this target (QUORVEL_COMPARE_COMPILER)
# quorvel_compare_build_options(BUILD OUT_OPTIONS)
#   the compile options of a unit holding that build's code (its own
#   instruction set), for the build's source and its tests' alike

function(quorvel_compare_builds out)
  set(builds portable)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    list(APPEND builds sse2)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      list(APPEND builds avx2)
    endif()
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64|ARM64")
    list(APPEND builds neon)
  endif()
  set(${out} ${builds} PARENT_SCOPE)
endfunction()

function(quorvel_compare_build_sources builds out_sources out_definitions)
  set(sources)
  set(definitions)
  foreach(build ${builds})
    set(source ${PROJECT_SOURCE_DIR}/lib/order/compare_${build}.cpp)
    list(APPEND sources ${source})
    if(NOT build STREQUAL "portable")
      string(TOUPPER ${build} name)
      list(APPEND definitions QUORVEL_HAS_${name}_BUILD)
    endif()
    quorvel_compare_build_options(${build} options)
    if(options)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_definitions} ${definitions} PARENT_SCOPE)
endfunction()

function(quorvel_compare_build_options build out)
  set(options)
  if(build STREQUAL "sse2" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit x86: SSE2 for this file alone; the entry point registers its
    # compare only on a CPU that has SSE2 (cpuid), the rest runs on any.
    set(options -msse2)
  elseif(build STREQUAL "avx2")
    # AVX2 for this file alone; the entry point registers its compare only
    # where the CPU and the operating system run it (cpuid, xgetbv).
    set(options -mavx2)
  endif()
  set(${out} ${options} PARENT_SCOPE)
endfunction()

# The compiler of the compare's units, chosen by counting the instructions
# of each build of the compare compiled with g++ 12 and with clang-16 on
# the real corpora (docs/performance.md): clang-16 on x86-64, Linux and
# Windows alike (the same code; the DLL's AVX2 build needs a compiler that
# aligns the stack for 256-bit spills itself, which clang does and MinGW
# g++ does not); elsewhere the project's compiler, until measured. Only
# where the project's compiler is g++: the sanitizer and fuzzer presets
# compile everything with their own clang. Empty: the project's compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(compare_compiler_default clang++-16)
else()
  set(compare_compiler_default "")
endif()
set(QUORVEL_COMPARE_COMPILER "${compare_compiler_default}" CACHE STRING
  "Compiler of the compare's units (lib/order/compare_<build>.cpp), a clang; empty: the project's compiler")

function(quorvel_compare_objects target builds)
  quorvel_compare_build_sources("${builds}" sources definitions)
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/lib)
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_link_libraries(${target} PRIVATE quorvel_module_options)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(QUORVEL_COMPARE_COMPILER)
    find_program(compare_compiler ${QUORVEL_COMPARE_COMPILER} REQUIRED)
    # The target triple of the project's compiler, in the form clang takes
    # (x86_64-linux-gnu, x86_64-w64-mingw32).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE triple
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/compare-compiler.sh;${compare_compiler};${triple}")
    if(WIN32)
      # clang does not find the C++ headers of Debian's MinGW-w64 g++
      # (lib/gcc/TRIPLE/12-posix): those of the project's compiler, by
      # name, ahead of the C headers it finds itself (and not g++'s own
      # intrinsics headers, which are for g++ alone).
      set(cxx_headers)
      foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        if(dir MATCHES "/c\\+\\+")
          list(APPEND cxx_headers "SHELL:-isystem ${dir}")
        endif()
      endforeach()
      target_compile_options(${target} PRIVATE -nostdinc++ ${cxx_headers})
    endif()
  endif()
endfunction()

# quorvel_wasm_variant(VARIANT OUT_SUFFIX OUT_SOURCES OUT_DEFINITIONS OUT_OPTIONS)
#   the WebAssembly build's two variants, each a side module and a test
#   program: portable (the portable build alone, for any engine, no suffix)
#   and simd128 (with the SIMD128 build, compiled with -msimd128, files
#   suffixed _simd128)
function(quorvel_wasm_variant variant out_suffix out_sources out_definitions out_options)
  if(variant STREQUAL "portable")
    set(suffix "")
    set(options "")
  elseif(variant STREQUAL "simd128")
    set(suffix _simd128)
    set(options -msimd128)
  else()
    message(FATAL_ERROR "no WebAssembly variant ${variant}")
  endif()
  set(builds portable ${variant})
  list(REMOVE_DUPLICATES builds)
  quorvel_compare_build_sources("${builds}" sources definitions)
  set(${out_suffix} "${suffix}" PARENT_SCOPE)
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_definitions} ${definitions} PARENT_SCOPE)
  set(${out_options} ${options} PARENT_SCOPE)
endfunction()
