# Install rules and packages (make package).
#
#   cmake --install build/release --prefix PREFIX
#     PREFIX/lib/quorvel_sqlite_ext.so (.dll)   the loadable module
#     PREFIX/lib/libquorvel_sqlite_ext.a        the static build
#     PREFIX/include/quorvel_sqlite_ext.h
#     PREFIX/share/doc/quorvel_sqlite_ext/      README.md, USAGE.txt, LICENSE
#
# CPack: a .deb on Linux, a .zip for each Windows build; the version in
# their names is the project's.
set(QUORVEL_INSTALL_LIBDIR lib CACHE STRING "Where the module and the static library go, under the prefix")
set(QUORVEL_INSTALL_DOCDIR share/doc/quorvel_sqlite_ext CACHE STRING "Where the documents go, under the prefix")

configure_file(${PROJECT_SOURCE_DIR}/packaging/USAGE.txt ${PROJECT_BINARY_DIR}/USAGE.txt @ONLY)

install(TARGETS quorvel_sqlite_ext
  LIBRARY DESTINATION ${QUORVEL_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(TARGETS quorvel_sqlite_ext_static ARCHIVE DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/quorvel_sqlite_ext.h DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/USAGE.txt
  DESTINATION ${QUORVEL_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quorvel-sqlite-ext)
set(CPACK_PACKAGE_VENDOR "quorvel")
set(CPACK_PACKAGE_CONTACT "quorvel_sqlite_ext maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME windows-x64)
  else()
    set(CPACK_SYSTEM_NAME windows-x86)
  endif()
  set(CPACK_PACKAGE_FILE_NAME quorvel_sqlite_ext-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "SQLite extension: DIRTRAVERSE collation and server path functions\n Loadable module quorvel_sqlite_ext.so, static library and header.")
endif()
include(CPack)
