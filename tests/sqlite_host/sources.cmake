# The sources of host_tests, the C++ suite that loads the module into a real
# SQLite (tests/CMakeLists.txt builds it against the SQLite of the build;
# tests/versions/CMakeLists.txt against every SQLite version).
set(quorvel_host_test_support ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp)  # main() and the helpers
set(quorvel_host_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/load_test.cpp ${CMAKE_CURRENT_LIST_DIR}/order_sql_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/functions_sql_test.cpp ${CMAKE_CURRENT_LIST_DIR}/threads_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/large_values_test.cpp ${CMAKE_CURRENT_LIST_DIR}/nomem_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frozen_index_test.cpp ${CMAKE_CURRENT_LIST_DIR}/registration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ranges_test.cpp ${CMAKE_CURRENT_LIST_DIR}/api_slots_test.cpp)

# quorvel_host_test_args(OUT MODULE PROBE): the arguments host_tests takes
# to load MODULE (a file), with the API probe module PROBE and the module's
# symbol list beside it (MODULE.symbols).
function(quorvel_host_test_args out module probe)
  set(${out} --module=${module} --probe=${probe} --symbols=${module}.symbols PARENT_SCOPE)
endfunction()
# The cases of host_tests that sort and search with the registered compare
# and check which build the entry point registers: what the suites run
# again with another build of the compare (another CPU, the portable one).
set(quorvel_compare_host_tests "RecordedLoad.*:OrderInSql.*:FrozenIndex.*:*RangeQueries.*")
