# cmake -DMODULE=<path to the .so> -P CheckExports.cmake
# Fails unless the module's defined dynamic symbols are exactly the three
# VST3 entry points.
execute_process(COMMAND nm -D --defined-only "${MODULE}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "GetPluginFactory;ModuleEntry;ModuleExit")
  message(FATAL_ERROR "the module exports: ${names}")
endif()
message(STATUS "exports: ${names}")
