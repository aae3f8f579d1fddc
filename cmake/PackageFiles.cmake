# The CMake package and the pkg-config file, for programs built against an
# installed quorvel_sqlite_ext (cmake --install, the Debian -dev package):
#
#   LIBDIR/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config.cmake
#   LIBDIR/cmake/quorvel_sqlite_ext/quorvel_sqlite_ext-config-version.cmake
#   LIBDIR/pkgconfig/quorvel_sqlite_ext.pc
#
# from the templates in cmake/package/. Each finds the prefix from its own
# place (CMAKE_CURRENT_LIST_DIR, pkg-config's ${pcfiledir}), so nothing
# holds an absolute path: the tree can be installed or unpacked anywhere.
#
# quorvel_package_files(DIR LIBDIR INCLUDEDIR VERSION POINTER_SIZE MODULE SUMMARY)
#   writes them into DIR, which stands for PREFIX/LIBDIR; LIBDIR and
#   INCLUDEDIR are relative to the prefix; POINTER_SIZE is the target's
#   (CMAKE_SIZEOF_VOID_P: find_package refuses a build of the other size);
#   MODULE the loadable module's file name.
#
# Run as a script, it does that from -DDIR=... -DLIBDIR=... and so on
# (packaging/debian/build-debs.sh, for the multiarch directory).
function(quorvel_package_files dir libdir includedir version pointer_size module summary)
  set(config_dir ${dir}/cmake/quorvel_sqlite_ext)
  # From each file's folder up to the prefix: as many ".." as LIBDIR has
  # parts, and two more (cmake/quorvel_sqlite_ext) or one (pkgconfig).
  file(RELATIVE_PATH QUORVEL_CONFIG_TO_PREFIX /prefix/${libdir}/cmake/quorvel_sqlite_ext /prefix)
  file(RELATIVE_PATH QUORVEL_PC_TO_PREFIX /prefix/${libdir}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" QUORVEL_CONFIG_TO_PREFIX ${QUORVEL_CONFIG_TO_PREFIX})
  string(REGEX REPLACE "/$" "" QUORVEL_PC_TO_PREFIX ${QUORVEL_PC_TO_PREFIX})
  set(QUORVEL_LIBDIR ${libdir})
  set(QUORVEL_INCLUDEDIR ${includedir})
  set(QUORVEL_VERSION ${version})
  set(QUORVEL_MODULE_FILE ${module})
  set(QUORVEL_SUMMARY ${summary})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package/quorvel_sqlite_ext-config.cmake.in
    ${config_dir}/quorvel_sqlite_ext-config.cmake @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package/quorvel_sqlite_ext.pc.in
    ${dir}/pkgconfig/quorvel_sqlite_ext.pc @ONLY)
  # Same major version; the version file's check of the pointer size reads
  # CMAKE_SIZEOF_VOID_P, which a script has not.
  include(CMakePackageConfigHelpers)
  set(CMAKE_SIZEOF_VOID_P ${pointer_size})
  write_basic_package_version_file(${config_dir}/quorvel_sqlite_ext-config-version.cmake
    VERSION ${version} COMPATIBILITY SameMajorVersion)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(arg DIR LIBDIR INCLUDEDIR VERSION POINTER_SIZE MODULE SUMMARY)
    if(NOT DEFINED ${arg} OR "${${arg}}" STREQUAL "")
      message(FATAL_ERROR "PackageFiles.cmake: -D${arg}=... is missing")
    endif()
  endforeach()
  quorvel_package_files(${DIR} ${LIBDIR} ${INCLUDEDIR} ${VERSION} ${POINTER_SIZE} ${MODULE} "${SUMMARY}")
endif()
