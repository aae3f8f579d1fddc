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
