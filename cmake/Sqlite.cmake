# Where SQLite comes from.
#
#   quorvel::sqlite_headers   sqlite3.h and sqlite3ext.h, for the module
#                             (which never links SQLite itself)
#   quorvel::sqlite           a SQLite library, for test hosts and benchmarks
#
# By default both are the system's (Debian's libsqlite3-dev). With
# QUORVEL_SQLITE_AMALGAMATION_DIR set, both come from that amalgamation,
# compiled here as a static library with extension loading enabled.
#
# quorvel_sqlite_library(TARGET KIND DIR [DEFINITIONS D...] [OPTIONS O...])
#   the amalgamation in DIR as a library of KIND (STATIC, SHARED or
#   OBJECT), thread-safe, without its warnings, with the definitions D and
#   compile options O; a STATIC or SHARED one with the threads, dl and
#   math libraries it calls. Every SQLite the tests build is made by it:
#   this one, the second library of the two-library test (tests/) and the
#   versions of the matrix (tests/versions).
function(quorvel_sqlite_library target kind dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DEFINITIONS;OPTIONS")
  foreach(file sqlite3.c sqlite3.h sqlite3ext.h)
    if(NOT EXISTS "${dir}/${file}")
      message(FATAL_ERROR "${dir} has no ${file}")
    endif()
  endforeach()
  add_library(${target} ${kind} "${dir}/sqlite3.c")
  target_include_directories(${target} SYSTEM PUBLIC "${dir}")
  target_compile_definitions(${target} PRIVATE SQLITE_THREADSAFE=1 ${arg_DEFINITIONS})
  target_compile_options(${target} PRIVATE -w ${arg_OPTIONS})
  if(NOT kind STREQUAL "OBJECT")
    find_package(Threads REQUIRED)
    target_link_libraries(${target} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
    if(NOT WIN32)
      target_link_libraries(${target} PUBLIC m)
    endif()
  endif()
endfunction()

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
  # Built only for what links it (tests, benchmarks), not with the module.
  quorvel_sqlite_library(quorvel_sqlite STATIC "${QUORVEL_SQLITE_AMALGAMATION_DIR}"
    DEFINITIONS SQLITE_ENABLE_COLUMN_METADATA SQLITE_DQS=0)
  set_target_properties(quorvel_sqlite PROPERTIES EXCLUDE_FROM_ALL TRUE)
  target_include_directories(quorvel_sqlite_headers SYSTEM INTERFACE "${QUORVEL_SQLITE_AMALGAMATION_DIR}")
  add_library(quorvel::sqlite ALIAS quorvel_sqlite)
else()
  find_package(SQLite3 REQUIRED)
  target_include_directories(quorvel_sqlite_headers SYSTEM INTERFACE ${SQLite3_INCLUDE_DIRS})
  add_library(quorvel::sqlite ALIAS SQLite::SQLite3)
endif()
