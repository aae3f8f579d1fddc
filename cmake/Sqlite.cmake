# Where SQLite comes from.
#
#   quorvel::sqlite_headers   sqlite3.h and sqlite3ext.h, for the module
#                             (which never links SQLite itself)
#   quorvel::sqlite           a SQLite library, for test hosts and benchmarks
#
# By default both are the system's (Debian's libsqlite3-dev). With
# QUORVEL_SQLITE_AMALGAMATION_DIR set, both come from that amalgamation,
# compiled here as a static library with extension loading enabled.

add_library(quorvel_sqlite_headers INTERFACE)
add_library(quorvel::sqlite_headers ALIAS quorvel_sqlite_headers)

if(QUORVEL_WASM)
  # The headers alone (nothing of SQLite is compiled for WebAssembly here:
  # the side module calls SQLite's own build), copied out of the folder they
  # come from so that no other header of it is on the include path.
  set(QUORVEL_WASM_SQLITE_HEADERS /usr/include CACHE PATH "Folder with sqlite3.h and sqlite3ext.h")
  foreach(header sqlite3.h sqlite3ext.h)
    configure_file(${QUORVEL_WASM_SQLITE_HEADERS}/${header} ${CMAKE_BINARY_DIR}/sqlite-headers/${header} COPYONLY)
  endforeach()
  target_include_directories(quorvel_sqlite_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/sqlite-headers)
elseif(QUORVEL_SQLITE_AMALGAMATION_DIR)
  foreach(file sqlite3.c sqlite3.h sqlite3ext.h)
    if(NOT EXISTS "${QUORVEL_SQLITE_AMALGAMATION_DIR}/${file}")
      message(FATAL_ERROR "${QUORVEL_SQLITE_AMALGAMATION_DIR} has no ${file}")
    endif()
  endforeach()
  target_include_directories(quorvel_sqlite_headers SYSTEM INTERFACE "${QUORVEL_SQLITE_AMALGAMATION_DIR}")

  # Built only for what links it (tests, benchmarks), not with the module.
  add_library(quorvel_sqlite STATIC EXCLUDE_FROM_ALL "${QUORVEL_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
  target_include_directories(quorvel_sqlite SYSTEM PUBLIC "${QUORVEL_SQLITE_AMALGAMATION_DIR}")
  target_compile_definitions(quorvel_sqlite PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_ENABLE_COLUMN_METADATA SQLITE_DQS=0)
  set_source_files_properties("${QUORVEL_SQLITE_AMALGAMATION_DIR}/sqlite3.c"
    PROPERTIES COMPILE_OPTIONS "-w")
  find_package(Threads REQUIRED)
  target_link_libraries(quorvel_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
  if(NOT WIN32)
    target_link_libraries(quorvel_sqlite PUBLIC m)
  endif()
  add_library(quorvel::sqlite ALIAS quorvel_sqlite)
else()
  find_package(SQLite3 REQUIRED)
  target_include_directories(quorvel_sqlite_headers SYSTEM INTERFACE ${SQLite3_INCLUDE_DIRS})
  add_library(quorvel::sqlite ALIAS SQLite::SQLite3)
endif()
