# cmake -DNM=... -DMODULE=... -P ModuleSymbols.cmake
# Writes MODULE.symbols: nm's list of the module's defined symbols, with
# their addresses, for the tests that check which compare it registers.
execute_process(COMMAND ${NM} --defined-only ${MODULE} OUTPUT_FILE ${MODULE}.symbols
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
