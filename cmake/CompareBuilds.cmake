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
