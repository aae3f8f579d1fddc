# quorvel_version_resource(TARGET): a Windows version resource linked into
# the DLL of TARGET, so that the file's properties show its version
# (FILEVERSION and PRODUCTVERSION from project(VERSION), as numbers and as
# text), the project's name and description, the file's original name and
# the copyright line of LICENSE. Compiled with MinGW's windres (CMake's RC
# language); tests/check_dll_version.py reads it back from the built DLL.
function(quorvel_version_resource target)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright)
    message(FATAL_ERROR "LICENSE has no Copyright line for the version resource")
  endif()
  # The holder: what follows the year in "Copyright (c) YEAR HOLDER".
  string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" company "${copyright}")
  get_target_property(prefix ${target} PREFIX)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(NOT prefix)
    set(prefix "")
  endif()
  # A quote inside an .rc string is written twice.
  foreach(field copyright company PROJECT_DESCRIPTION)
    string(REPLACE "\"" "\"\"" ${field}_rc "${${field}}")
  endforeach()
  set(QUORVEL_RC_COPYRIGHT "${copyright_rc}")
  set(QUORVEL_RC_COMPANY "${company_rc}")
  set(QUORVEL_RC_DESCRIPTION "${PROJECT_DESCRIPTION_rc}")
  set(QUORVEL_RC_INTERNAL_NAME "${output_name}")
  set(QUORVEL_RC_FILE_NAME "${prefix}${output_name}${CMAKE_SHARED_MODULE_SUFFIX}")
  set(rc ${PROJECT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
