# Run by ctest before the tests (see kestrum_test_suites in KestrumHelpers.cmake): lists the
# cases of a test executable and writes one CTest test per GoogleTest suite, which runs the
# suite's cases each in a process of its own (--each-case-forked).
# DRIVERS sqlite (kestrum_test_drivers) leaves out the Firebird instances of the
# driver-parameterised suites (cases named ".../firebird"), and labels the tests "sqlite-only".
#
# kestrum_write_suite_tests(EXE exe TARGET name FILE out DIR dir TIMEOUT s COST c
#                           LABELS ... ENVIRONMENT ... [DRIVERS sqlite])
function(kestrum_write_suite_tests)
  cmake_parse_arguments(A "" "EXE;TARGET;FILE;DIR;TIMEOUT;COST;DRIVERS" "LABELS;ENVIRONMENT" ${ARGN})
  set(exclude "")
  if(A_DRIVERS STREQUAL "sqlite")
    set(exclude "-*/firebird")
    list(APPEND A_LABELS sqlite-only)
  endif()
  execute_process(COMMAND "${A_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${A_DIR}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${A_EXE} failed (${result}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(count_${suite} 0)
    elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
      # Disabled cases (and suites) run only when asked, as GoogleTest leaves them out.
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_"
         AND NOT (exclude AND CMAKE_MATCH_1 MATCHES "/firebird$"))
        if(count_${suite} EQUAL 0)
          list(APPEND suites "${suite}")
        endif()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(content "")
  foreach(suite IN LISTS suites)
    set(name "${A_TARGET}:${suite}")
    math(EXPR timeout "${count_${suite}} * ${A_TIMEOUT} + 60")
    math(EXPR cost "${count_${suite}} * ${A_COST}")
    string(APPEND content
      "add_test([==[${name}]==] [==[${A_EXE}]==] --each-case-forked [==[--gtest_filter=${suite}.*${exclude}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${A_DIR}]==]"
      " TIMEOUT ${timeout} COST ${cost} LABELS [==[${A_LABELS}]==]")
    if(A_ENVIRONMENT)
      string(APPEND content " ENVIRONMENT [==[${A_ENVIRONMENT}]==]")
    endif()
    string(APPEND content ")\n")
  endforeach()
  file(WRITE "${A_FILE}" "${content}")
endfunction()
