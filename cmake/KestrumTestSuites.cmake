# Run by ctest before the tests (see kestrum_test_suites in KestrumHelpers.cmake): lists the
# cases of a test executable and writes a CTest test for each GoogleTest suite whose cost
# (cases times COST_PER_CASE) is at least KESTRUM_SUITE_BATCH, and one for each run of cheaper
# neighbouring suites that together reach it (so a suite of long cases, a walk's, keeps a test of
# its own, and the long tests spread over the cores). The test runs its cases each in a process
# of its own (--each-case-forked) forked from one start of the program. A start costs about as
# much as a few cases (under the sanitizers more than half a second of processor time), so a
# start for each small suite cost more than their cases. A test's name lists its suites, so `ctest -R Suite` still finds it.
# DRIVERS sqlite (kestrum_test_drivers) leaves out the Firebird instances of the
# driver-parameterised suites (cases named ".../firebird"), and labels the tests "sqlite-only".
set(KESTRUM_SUITE_BATCH 12)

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
  # Neighbouring small suites in one test, in the order they are declared.
  set(batches)
  set(batch "")
  set(batch_count 0)
  set(n 0)
  foreach(suite IN LISTS suites)
    if(batch STREQUAL "")
      set(batch "${suite}")
    else()
      string(APPEND batch ",${suite}")
    endif()
    math(EXPR batch_count "${batch_count} + ${count_${suite}}")
    math(EXPR batch_cost "${batch_count} * ${A_COST}")
    if(batch_cost GREATER_EQUAL KESTRUM_SUITE_BATCH)
      math(EXPR n "${n} + 1")
      set(batch_${n} "${batch}")
      set(batch_count_${n} ${batch_count})
      set(batch "")
      set(batch_count 0)
    endif()
  endforeach()
  if(NOT batch STREQUAL "")
    math(EXPR n "${n} + 1")
    set(batch_${n} "${batch}")
    set(batch_count_${n} ${batch_count})
  endif()
  set(content "")
  foreach(i RANGE 1 ${n})
    if(n EQUAL 0)
      break()
    endif()
    set(name "${A_TARGET}:${batch_${i}}")
    string(REPLACE "," ".*:" filter "${batch_${i}}.*")
    math(EXPR timeout "${batch_count_${i}} * ${A_TIMEOUT} + 60")
    math(EXPR cost "${batch_count_${i}} * ${A_COST}")
    string(APPEND content
      "add_test([==[${name}]==] [==[${A_EXE}]==] --each-case-forked [==[--gtest_filter=${filter}${exclude}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${A_DIR}]==]"
      " TIMEOUT ${timeout} COST ${cost} LABELS [==[${A_LABELS}]==]")
    if(A_ENVIRONMENT)
      string(APPEND content " ENVIRONMENT [==[${A_ENVIRONMENT}]==]")
    endif()
    string(APPEND content ")\n")
  endforeach()
  file(WRITE "${A_FILE}" "${content}")
endfunction()
