# Install rules, which the Windows .zip is made from (make package; the
# other packages take the staged module and the header directly).
#
#   cmake --install build/release --prefix PREFIX
#     PREFIX/LIBDIR/quorvel_sqlite_ext.so (.dll)   the loadable module
#     PREFIX/LIBDIR/libquorvel_sqlite_ext.a        the static build
#     PREFIX/include/quorvel_sqlite_ext.h
#     PREFIX/share/doc/quorvel_sqlite_ext/         README.md, USAGE.txt, LICENSE
#     PREFIX/LIBDIR/cmake/quorvel_sqlite_ext/      the CMake package (find_package)
#     PREFIX/LIBDIR/pkgconfig/quorvel_sqlite_ext.pc
#
# (The CMake package and the pkg-config file, cmake/PackageFiles.cmake, on
# Linux only: a Windows .zip has none, as nothing here builds against one.)
#
# LIBDIR is GNUInstallDirs' CMAKE_INSTALL_LIBDIR: on Debian, configured with
# CMAKE_INSTALL_PREFIX=/usr, the multiarch directory (lib/x86_64-linux-gnu),
# where the dynamic loader, and so SQLite's `.load quorvel_sqlite_ext`, finds
# the module by its bare name; elsewhere lib.
#
# The Debian packages are built by packaging/debian/build-debs.sh, the .zip
# of each Windows build from this install, with the DLL that
# packaging/stage.sh strips for every package, by packaging/windows/build-zip.sh.
include(GNUInstallDirs)
set(QUORVEL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR} CACHE STRING
  "Where the module and the static library go, under the prefix")
set(QUORVEL_INSTALL_DOCDIR share/doc/quorvel_sqlite_ext CACHE STRING "Where the documents go, under the prefix")

configure_file(${PROJECT_SOURCE_DIR}/packaging/USAGE.txt ${PROJECT_BINARY_DIR}/USAGE.txt @ONLY)

install(TARGETS quorvel_sqlite_ext
  LIBRARY DESTINATION ${QUORVEL_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(TARGETS quorvel_sqlite_ext_static ARCHIVE DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/quorvel_sqlite_ext.h DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/USAGE.txt
  DESTINATION ${QUORVEL_INSTALL_DOCDIR})

if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
  quorvel_package_files(${PROJECT_BINARY_DIR}/package ${QUORVEL_INSTALL_LIBDIR} include ${PROJECT_VERSION}
    ${CMAKE_SIZEOF_VOID_P} quorvel_sqlite_ext${CMAKE_SHARED_MODULE_SUFFIX} "${PROJECT_DESCRIPTION}")
  install(DIRECTORY ${PROJECT_BINARY_DIR}/package/ DESTINATION ${QUORVEL_INSTALL_LIBDIR})
endif()
