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
# quorvel_compare_objects(TARGET BUILDS OUT_OBJECTS)
#   the object files of those builds' units, each compiled with the
#   compiler chosen for it (QUORVEL_COMPARE_COMPILER or the project's): the
#   object library TARGET, and TARGET_GNU for the builds the project's g++
#   compiles where the others use QUORVEL_COMPARE_COMPILER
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

# The compiler of each build's unit, chosen by counting the instructions of
# each build of the compare compiled with g++ 12 and with clang-16 on the
# real corpora (docs/performance.md): clang-16 for every build on x86-64
# (Linux and Windows alike: the DLL's AVX2 build also needs a compiler that
# aligns the stack for 256-bit spills itself, which clang does and MinGW g++
# does not), on 32-bit x86 and on arm64; g++ for the portable build of
# 32-bit x86, where it counts fewer. Only where the project's compiler is
# g++: the Windows arm64 DLL, the sanitizer and the fuzzer presets compile
# everything with their own clang. QUORVEL_COMPARE_COMPILER empty: the
# project's compiler for every build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86|aarch64|arm64|ARM64)$")
  set(compare_compiler_default clang++-16)
else()
  set(compare_compiler_default "")
endif()
set(QUORVEL_COMPARE_COMPILER "${compare_compiler_default}" CACHE STRING
  "Compiler of the compare's units (lib/order/compare_<build>.cpp), a clang; empty: the project's compiler")

# Whether BUILD's unit is compiled with QUORVEL_COMPARE_COMPILER.
function(quorvel_compare_build_uses_compare_compiler build out)
  set(uses FALSE)
  if(QUORVEL_COMPARE_COMPILER)
    set(uses TRUE)
    if(build STREQUAL "portable" AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND
       CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
      set(uses FALSE)
    endif()
  endif()
  set(${out} ${uses} PARENT_SCOPE)
endfunction()

# An object library NAME of the units of BUILDS, compiled with COMPILER
# (empty: the project's).
function(quorvel_compare_object_library name builds compiler)
  quorvel_compare_build_sources("${builds}" sources definitions)
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/lib)
  target_compile_definitions(${name} PRIVATE ${definitions})
  target_link_libraries(${name} PRIVATE quorvel_module_options)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(NOT compiler)
    return()
  endif()
  find_program(compare_compiler ${compiler} REQUIRED)
  # The target triple of the project's compiler, in the form clang takes
  # (x86_64-linux-gnu, i686-w64-mingw32, aarch64-linux-gnu).
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE triple
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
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
    target_compile_options(${name} PRIVATE -nostdinc++ ${cxx_headers})
  endif()
endfunction()

function(quorvel_compare_objects target builds out_objects)
  set(by_compare_compiler)
  set(by_project_compiler)
  foreach(build ${builds})
    quorvel_compare_build_uses_compare_compiler(${build} uses)
    if(uses)
      list(APPEND by_compare_compiler ${build})
    else()
      list(APPEND by_project_compiler ${build})
    endif()
  endforeach()
  set(objects)
  if(by_compare_compiler)
    quorvel_compare_object_library(${target} "${by_compare_compiler}" "${QUORVEL_COMPARE_COMPILER}")
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
  endif()
  if(by_project_compiler)
    set(name ${target})
    if(by_compare_compiler)
      set(name ${target}_${CMAKE_CXX_COMPILER_ID})
    endif()
    quorvel_compare_object_library(${name} "${by_project_compiler}" "")
    list(APPEND objects $<TARGET_OBJECTS:${name}>)
  endif()
  set(${out_objects} ${objects} PARENT_SCOPE)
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
