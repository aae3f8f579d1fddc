# The builds of the DIRTRAVERSE compare, written once, here. Every other
# list of them is generated from this table: the registry's list
# (lib/order/compare_builds.hpp includes compare_build_list.hpp), each
# build's unit (compare_<name>.cpp: compare.hpp instantiated for its
# scanning primitives), and the tests' units and table.
#
# One row a build, fastest first: the registry registers the first that the
# CPU runs, and the last a target has runs on every CPU of it.
#   NAME|PROCESSORS|BLOCKS|OPTIONS|CPU_CHECK
#   PROCESSORS  the CMAKE_SYSTEM_PROCESSOR values that have it, by spaces;
#               * for every processor
#   BLOCKS      the scanning primitives (lib/order/byte_scan.hpp) of its
#               compare, then any others its tests' unit checks too, by spaces
#   OPTIONS     its unit's compile options (its instruction set), which its
#               tests' unit gets too
#   CPU_CHECK   the function of lib/order/compare_builds.cpp that tells
#               whether this CPU runs it; empty: every CPU of the target does
set(QUORVEL_COMPARE_BUILD_TABLE
  # NEON is part of every AArch64 CPU. 32-bit ARM (armhf, ARMv7-A with
  # VFPv3-D16) compiles this unit alone with NEON and registers it where
  # AT_HWCAP reports NEON.
  "neon|aarch64 ARM64|NeonBlock||"
  "neon|armv7l|NeonBlock|-mfpu=neon|cpu_has_neon"
  # The WebAssembly module with SIMD128, which the loader picks where the
  # engine validates it (every current browser and Node.js).
  "simd128|wasm32|Simd128Block|-msimd128|"
  # Where the CPU has AVX2 and the operating system saves the 256-bit
  # registers (cpuid, xgetbv).
  "avx2|x86_64|Avx2Block|-mavx2|cpu_has_avx2"
  # SSE2 is part of every x86-64 CPU; 32-bit x86 compiles this unit alone
  # with SSE2 and registers it where cpuid reports SSE2.
  "sse2|x86_64|Sse2Block||"
  "sse2|i686|Sse2Block|-msse2|cpu_has_sse2"
  # Words the size of a register, for any CPU: what a 32-bit x86 CPU
  # without SSE2 and a 32-bit ARM CPU without NEON run (its tests check
  # the 4-byte words on every target).
  "portable|*|Words<std::uintptr_t> Word4||")

# quorvel_compare_build_rows(OUT): the rows of the table that the target's
# processor has, fastest first, each NAME|BLOCKS|OPTIONS|CPU_CHECK.
function(quorvel_compare_build_rows out)
  set(rows)
  foreach(row ${QUORVEL_COMPARE_BUILD_TABLE})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 1 processors)
    string(REPLACE " " ";" processors "${processors}")
    if(processors STREQUAL "*" OR CMAKE_SYSTEM_PROCESSOR IN_LIST processors)
      list(REMOVE_AT fields 1)
      list(JOIN fields "|" row)
      list(APPEND rows "${row}")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# quorvel_compare_builds(OUT): the names of the target's builds, fastest first
function(quorvel_compare_builds out)
  quorvel_compare_build_rows(rows)
  list(TRANSFORM rows REPLACE "\\|.*" "")
  set(${out} ${rows} PARENT_SCOPE)
endfunction()

# quorvel_compare_build(NAME OUT_BLOCKS OUT_OPTIONS OUT_CPU_CHECK)
#   the row of NAME for the target's processor
function(quorvel_compare_build name out_blocks out_options out_cpu_check)
  quorvel_compare_build_rows(rows)
  list(FILTER rows INCLUDE REGEX "^${name}\\|")
  if(NOT rows)
    message(FATAL_ERROR "no compare build ${name} for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  string(REPLACE "|" ";" fields "${rows}")
  list(GET fields 1 blocks)
  list(GET fields 2 options)
  list(GET fields 3 cpu_check)
  string(REPLACE " " ";" blocks "${blocks}")
  set(${out_blocks} "${blocks}" PARENT_SCOPE)
  set(${out_options} "${options}" PARENT_SCOPE)
  set(${out_cpu_check} "${cpu_check}" PARENT_SCOPE)
endfunction()

# quorvel_compare_list_dir(BUILDS OUT): the folder of BUILDS'
# compare_build_list.hpp, beside their units in build/PRESET/compare_builds
# (written by quorvel_compare_build_sources).
function(quorvel_compare_list_dir builds out)
  list(JOIN builds "_" set_name)
  set(${out} ${PROJECT_BINARY_DIR}/compare_builds/${set_name} PARENT_SCOPE)
endfunction()

# quorvel_compare_build_sources(BUILDS OUT_SOURCES OUT_INCLUDE_DIR)
#   the units of BUILDS, written into the build folder, each with its
#   compile options, and the folder that holds their compare_build_list.hpp
#   (the registry's list of them, fastest first, for the include path)
function(quorvel_compare_build_sources builds out_sources out_include_dir)
  set(dir ${PROJECT_BINARY_DIR}/compare_builds)
  quorvel_compare_list_dir("${builds}" list_dir)
  set(sources)
  set(entries)
  foreach(build ${builds})
    quorvel_compare_build(${build} blocks options cpu_check)
    list(GET blocks 0 block)
    set(source ${dir}/compare_${build}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT [[
// Written by cmake/CompareBuilds.cmake from its table of builds: the
// @build@ build of the DIRTRAVERSE compare, compare.hpp with the
// scanning primitives scan::@block@ (byte_scan.hpp).
#include "order/compare_builds.hpp"
#include "order/compare.hpp"

namespace quorvel {

int dirtraverse_collation_@build@(void*, int len_a, const void* a, int len_b, const void* b) noexcept {
    return compare_sqlite<scan::@block@>(len_a, a, len_b, b);
}

}  // namespace quorvel
]] @ONLY)
    list(APPEND sources ${source})
    if(options)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    if(NOT cpu_check)
      set(cpu_check nullptr)
    endif()
    string(APPEND entries " X(${build}, ${cpu_check})")
  endforeach()
  file(CONFIGURE OUTPUT ${list_dir}/compare_build_list.hpp CONTENT [[
// Written by cmake/CompareBuilds.cmake from its table of builds: the
// builds of the compare that this target has, fastest first, as
// X(NAME, CPU_CHECK), CPU_CHECK nullptr where every CPU of the target runs
// the build (lib/order/compare_builds.hpp).
#define QUORVEL_COMPARE_BUILDS(X)@entries@
]] @ONLY)
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_include_dir} ${list_dir} PARENT_SCOPE)
endfunction()

# quorvel_compare_build_test_sources(BUILDS OUT_SOURCES)
#   for each of BUILDS, a unit of the tests that checks its scanning
#   primitives against their contracts (tests/unit/byte_scan_contract.hpp),
#   compiled as that build is: byte_scan_failures_<name>()
function(quorvel_compare_build_test_sources builds out_sources)
  set(sources)
  foreach(build ${builds})
    quorvel_compare_build(${build} blocks options cpu_check)
    set(checks)
    foreach(block ${blocks})
      string(APPEND checks "    append(byte_scan_contract::failures<quorvel::scan::${block}>(\"${build}, ${block}\"));\n")
    endforeach()
    set(source ${PROJECT_BINARY_DIR}/compare_builds/byte_scan_${build}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT [[
// Written by cmake/CompareBuilds.cmake from its table of builds: the
// @build@ build's scanning primitives against their contracts
// (tests/unit/byte_scan_contract.hpp), compiled as that build is.
#include "byte_scan_contract.hpp"

#include <cstdint>

namespace quorvel_test {

std::vector<std::string> byte_scan_failures_@build@() {
    std::vector<std::string> found;
    auto append = [&](std::vector<std::string> more) { found.insert(found.end(), more.begin(), more.end()); };
@checks@    return found;
}

}  // namespace quorvel_test
]] @ONLY)
    list(APPEND sources ${source})
    if(options)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
endfunction()

# quorvel_wasm_variant(VARIANT OUT_SUFFIX OUT_BUILDS OUT_OPTIONS)
#   the WebAssembly build's two variants, each a side module and a test
#   program: portable (the portable build alone, for any engine, no suffix)
#   and simd128 (the SIMD128 build first, compiled with -msimd128, files
#   suffixed _simd128)
function(quorvel_wasm_variant variant out_suffix out_builds out_options)
  if(variant STREQUAL "portable")
    set(suffix "")
    set(options "")
  elseif(variant STREQUAL "simd128")
    set(suffix _simd128)
    set(options -msimd128)
  else()
    message(FATAL_ERROR "no WebAssembly variant ${variant}")
  endif()
  set(builds ${variant} portable)
  list(REMOVE_DUPLICATES builds)
  set(${out_suffix} "${suffix}" PARENT_SCOPE)
  set(${out_builds} ${builds} PARENT_SCOPE)
  set(${out_options} ${options} PARENT_SCOPE)
endfunction()
