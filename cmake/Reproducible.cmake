# The same commit builds to the same bytes, in whatever folder and at
# whatever time it is built (make test-reproducible checks the packages):
#
#   - the source folder's path, and so the build folders' under it, is
#     mapped to "." in all that the compiler writes (__FILE__, debug
#     information), so no file depends on where the tree is
#   - PE files (the DLLs, the test programs) carry no link time stamp
#
# Archive timestamps come from SOURCE_DATE_EPOCH, the time of the last
# commit (packaging/common.sh).
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=./>)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_dir_inside)
if(NOT binary_dir_inside)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=./>)
endif()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
