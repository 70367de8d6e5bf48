include(GoogleTest)
find_package(GTest REQUIRED)

# add_tarnwick_test(<subsystem> SOURCES ... [LIBS ...])
# Makes one GoogleTest executable <subsystem>_tests, links the shared test
# support (allocation counter, seeds) and registers every test case
# with CTest as "<subsystem>.<Suite>.<Test>", labelled with the subsystem.
# Test suites whose name starts with "Threaded" are the ones that the
# ThreadSanitizer build runs (ctest -R '\.Threaded').
function(add_tarnwick_test subsystem)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(target ${subsystem}_tests)
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} tarnwick_test_support GTest::gtest_main GTest::gmock)
  # The label list travels through gtest_discover_tests' generated script, which
  # would split an unescaped list into separate property arguments.
  set(labels ${subsystem} ${T_LABELS})
  string(REPLACE ";" "\\;" labels "${labels}")
  gtest_discover_tests(${target}
    TEST_PREFIX "${subsystem}."
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${labels}")
endfunction()
