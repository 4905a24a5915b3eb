# kestrum_library(NAME [WIDGETS] SOURCES ... LIBS ...)
# One static library per folder. Data and logic libraries link Qt Core and Sql only;
# pass WIDGETS for form libraries.
function(kestrum_library name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_LIBS})
  if(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# kestrum_test(NAME SOURCES ... LIBS ... [WIDGETS])
# One test executable per unit or screen; every GoogleTest case becomes a CTest test
# so that `ctest -j` spreads them over the cores.
function(kestrum_test name)
  if(NOT KESTRUM_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_WIDGETS)
    target_link_libraries(${name} PRIVATE kestrum_testmain_widgets)
  else()
    target_link_libraries(${name} PRIVATE kestrum_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
