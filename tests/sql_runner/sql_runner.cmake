# The SQL files of tests/sql as tests, and the tests of the SQL runner's
# loads (sql_runner.c), for every suite: the native and cross suites
# (tests/CMakeLists.txt), the Windows arm64 suite (tests/windows_arm64) and
# the SQLite matrix (tests/versions). Each suite builds the runner its own way and names it
# here by its target; CTest runs it under the build's emulator, if any.
#
# quorvel_sql_tests(PREFIX [SQLITE_VERSION V] COMMAND COMMAND...)
#   each SQL file of tests/sql as the test PREFIX.NAME, COMMAND with the
#   file's path after it (the runner or tests/run_shell_sql.sh, with the
#   module); with SQLITE_VERSION, only the files that version runs (a
#   first line "-- needs SQLite X.Y.Z" asks for X.Y.Z or later)
# quorvel_runner_load_tests(PREFIX RUNNER MODULE)
#   MODULE a target or a file; tests/sql/collation.sql after each way of
#   loading it, as PREFIX.WAY: the entry point derived from the file name, each export
#   named, through load_extension() with and without one, twice, by path
#   without the file suffix, and on Windows by bare name from the module's
#   folder (on the DLL search path); and the refusals of a missing module
#   and of an unknown entry point
set(QUORVEL_SQL_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../sql)
file(GLOB QUORVEL_SQL_TESTS CONFIGURE_DEPENDS ${QUORVEL_SQL_TESTS_DIR}/*.sql)

function(quorvel_sql_tests prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SQLITE_VERSION" "COMMAND")
  foreach(file ${QUORVEL_SQL_TESTS})
    get_filename_component(name ${file} NAME_WE)
    file(STRINGS ${file} first LIMIT_COUNT 1)
    if(arg_SQLITE_VERSION AND first MATCHES "^-- needs SQLite ([0-9.]+)" AND
       arg_SQLITE_VERSION VERSION_LESS CMAKE_MATCH_1)
      continue()
    endif()
    add_test(NAME ${prefix}.${name} COMMAND ${arg_COMMAND} ${file})
  endforeach()
endfunction()

set(QUORVEL_RUNNER_LOAD_WAYS c-api entry=sqlite3_extension_init entry=sqlite3_quorvelsqliteext_init sql
  sql-entry=sqlite3_extension_init sql-entry=sqlite3_quorvelsqliteext_init twice)

function(quorvel_runner_load_tests prefix runner module)
  set(collation ${QUORVEL_SQL_TESTS_DIR}/collation.sql)
  if(TARGET ${module})
    set(module_dir $<TARGET_FILE_DIR:${module}>)
    set(module_name $<TARGET_FILE_BASE_NAME:${module}>)
    set(module $<TARGET_FILE:${module}>)
  else()
    get_filename_component(module_dir ${module} DIRECTORY)
    get_filename_component(module_name ${module} NAME_WE)
  endif()
  foreach(how ${QUORVEL_RUNNER_LOAD_WAYS})
    string(REPLACE "=" "." name ${how})
    add_test(NAME ${prefix}.${name} COMMAND ${runner} --load ${how} ${module} ${collation})
  endforeach()
  add_test(NAME ${prefix}.no_suffix COMMAND ${runner} ${module_dir}/${module_name} ${collation})
  if(WIN32)
    add_test(NAME ${prefix}.bare_name COMMAND ${runner} ${module_name} ${collation} WORKING_DIRECTORY ${module_dir})
  endif()
  add_test(NAME ${prefix}.missing_refused
    COMMAND ${runner} --refused ${module_dir}/no_such_module${CMAKE_SHARED_MODULE_SUFFIX} ${collation})
  add_test(NAME ${prefix}.unknown_entry_refused
    COMMAND ${runner} --refused --load entry=no_such_init ${module} ${collation})
endfunction()
