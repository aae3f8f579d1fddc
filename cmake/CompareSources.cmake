# cmake -DOUT=DIR -DPROCESSORS="x86_64;aarch64;..." -P cmake/CompareSources.cmake
#
# The builds of the compare for source packages (the Go module, the Rust
# crate), which compile lib/ with their own tools: for each processor, the
# units that quorvel_compare_build_sources (cmake/CompareBuilds.cmake, the
# one table of builds) writes for a target of that processor, in
# DIR/PROCESSOR/compare_builds/ (compare_NAME.cpp and
# SET/compare_build_list.hpp), and DIR/PROCESSOR/builds.tsv, one line a
# build, fastest first: NAME, tab, its unit's compile options (empty for
# none), tab, the folder of compare_build_list.hpp relative to
# DIR/PROCESSOR. A processor the table has no row for gets the builds of
# every processor (the portable one).
cmake_minimum_required(VERSION 3.20)
if(NOT OUT OR NOT PROCESSORS)
  message(FATAL_ERROR "usage: cmake -DOUT=DIR -DPROCESSORS=LIST -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
# (A script has no targets: the units' options go into builds.tsv instead.)
function(set_source_files_properties)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/CompareBuilds.cmake)
foreach(processor ${PROCESSORS})
  set(CMAKE_SYSTEM_PROCESSOR ${processor})
  set(PROJECT_BINARY_DIR ${OUT}/${processor})
  file(REMOVE_RECURSE ${PROJECT_BINARY_DIR})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/compare_builds)
  quorvel_compare_builds(builds)
  quorvel_compare_build_sources("${builds}" sources list_dir)
  file(RELATIVE_PATH list_dir ${PROJECT_BINARY_DIR} ${list_dir})
  set(lines "")
  foreach(build ${builds})
    quorvel_compare_build(${build} blocks options cpu_check)
    list(JOIN options " " options)
    string(APPEND lines "${build}\t${options}\t${list_dir}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/builds.tsv "${lines}")
endforeach()
