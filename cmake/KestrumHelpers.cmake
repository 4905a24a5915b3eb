# Build helpers: one library per folder, cheap test executables, and the layer check.

# kestrum_wrap_moc(OUT TARGET HEADERS...)
# qt_wrap_cpp(OUT HEADERS... TARGET TARGET) given only the project's include folders: moc
# follows every include it can find, and reading Qt's and the system's headers took nine
# tenths of its time (44 s of 48 s for the 215 headers) for the same output. moc knows Qt's
# macros itself; what it may miss is a type's header to include for the meta-type data,
# which the header under moc includes already (the generated source includes it first). The
# project's headers are still read, for their own macros.
function(kestrum_wrap_moc out target)
  set(incs "$<FILTER:$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>>,EXCLUDE,^/usr/>")
  set(defs "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>>")
  set(mocs)
  foreach(header ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    string(REPLACE ".." "__" rel ${rel})
    get_filename_component(dir ${CMAKE_CURRENT_BINARY_DIR}/${rel} DIRECTORY)
    get_filename_component(name ${header} NAME_WE)
    set(moc ${dir}/moc_${name}.cpp)
    file(GENERATE OUTPUT ${moc}_parameters
         CONTENT "$<$<BOOL:${defs}>:-D$<JOIN:${defs},\n-D>\n>$<$<BOOL:${incs}>:-I$<JOIN:${incs},\n-I>\n>-o\n${moc}\n${header}\n")
    add_custom_command(OUTPUT ${moc} COMMAND Qt6::moc @${moc}_parameters DEPENDS ${header}
                       WORKING_DIRECTORY ${dir} VERBATIM)
    set_source_files_properties(${header} PROPERTIES SKIP_AUTOMOC ON)
    set_source_files_properties(${moc} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
    list(APPEND mocs ${moc})
  endforeach()
  set(${out} ${mocs} PARENT_SCOPE)
endfunction()

# kestrum_automoc(TARGET FILES...)
# Runs moc only where it is needed. Headers that declare Q_OBJECT (or Q_GADGET) are run
# through moc at configure-time-known paths and their moc sources join the target's own, so
# they are compiled in the target's unity batches; a target without any gets no moc step at
# all. Automatic moc stays on only for a target whose .cpp declares Q_OBJECT (and includes
# its "name.moc").
function(kestrum_automoc target)
  set(headers)
  set(source_moc OFF)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    if(EXISTS ${abs})
      file(STRINGS ${abs} hits REGEX "^[ \t]*Q_(OBJECT|GADGET)" LIMIT_COUNT 1)
      if(hits)
        if(abs MATCHES "\\.h$")
          list(APPEND headers ${abs})
        else()
          set(source_moc ON)
        endif()
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  if(headers)
    kestrum_wrap_moc(mocs ${target} ${headers})
    target_sources(${target} PRIVATE ${mocs})
    # The moc sources are counted in the batch size, so the batches stay as many as before.
    list(LENGTH mocs n)
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT batch)
      set(batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
    endif()
    math(EXPR batch "${batch} + ${n}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ${source_moc})
endfunction()

# kestrum_layer(OUT): the layer of the current folder: platform, core, app (the program's
# start-up in core/app) or the subsystem's folder name.
function(kestrum_layer out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^core/app(/|$)")
    set(${out} app PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" layer "${rel}")
    set(${out} ${layer} PARENT_SCOPE)
  endif()
endfunction()

# With KESTRUM_SANITIZE (the test build of scripts/test.sh) the platform and core libraries
# are compiled with AddressSanitizer and UndefinedBehaviorSanitizer, so that every test runs
# their code instrumented; a report ends the process and fails its test.
function(kestrum_sanitize target)
  kestrum_layer(layer)
  if(KESTRUM_SANITIZE AND (layer STREQUAL "platform" OR layer STREQUAL "core"))
    # Unoptimised, with line tables only: the instrumented code then compiles about as fast as
    # the optimised code without the sanitizers (three times faster than optimised with them).
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                           -O0 -g1)
  endif()
endfunction()

# kestrum_library_pch(TARGET WIDGETS): in the test build, the target's sources start from a
# precompiled header of Qt's most used headers, one per tree for data libraries (Qt Core) and
# one for form libraries (Qt Core and Widgets), so that each unity batch reads them from it
# instead of parsing them (about 8 s of processor time a batch on a busy machine). Only Qt's and
# the standard library's headers are in it: a project header a source forgets is still missed
# there, and scripts/check-sources.sh compiles the sources without it. The sanitized platform
# and core libraries (other flags) and the shipped build (`scripts/build.sh --programs`) go
# without.
function(kestrum_library_pch target widgets)
  kestrum_layer(layer)
  if(NOT KESTRUM_SHARED_LIBS OR NOT KESTRUM_LIBRARY_PCH
     OR (KESTRUM_SANITIZE AND (layer STREQUAL "platform" OR layer STREQUAL "core")))
    return()
  endif()
  set(core_headers <QString> <QStringList> <QList> <QHash> <QMap> <QSet> <QVariant> <QDate> <QDateTime>
      <QDir> <QFile> <QFileInfo> <QObject> <QPointer> <QLocale> <QRegularExpression> <QCoreApplication>
      <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
  if(widgets)
    set(pch kestrum_libpch_widgets)
    set(qt Qt6::Core Qt6::Gui Qt6::Widgets)
    set(headers ${core_headers} <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit>
        <QComboBox> <QCheckBox> <QToolButton> <QTabWidget> <QTableWidget> <QHeaderView> <QVBoxLayout>
        <QHBoxLayout> <QGridLayout> <QFormLayout> <QGroupBox> <QAction> <QMenu> <QDateEdit> <QSpinBox>
        <QProgressBar> <QRadioButton> <QListWidget> <QTreeWidget> <QStyle> <QStackedWidget>)
  else()
    set(pch kestrum_libpch_core)
    set(qt Qt6::Core)
    set(headers ${core_headers})
  endif()
  if(NOT TARGET ${pch})
    set(source ${PROJECT_BINARY_DIR}/${pch}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The precompiled header's own source.\n")
    endif()
    add_library(${pch} OBJECT ${source})
    target_link_libraries(${pch} PRIVATE ${qt})
    # Made once a build; not taken from the compiler cache, as the tests' header is not.
    set_target_properties(${pch} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF CXX_COMPILER_LAUNCHER "")
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# kestrum_library(NAME [WIDGETS] SOURCES ... LIBS ... [INCLUDES dirs...] [PRIVATE_INCLUDES dirs...])
# One library per folder. Data and logic libraries link Qt Core and Sql only; pass WIDGETS
# for form libraries (checked at the end of configuring by kestrum_check_layers).
#
# In the shipped build the library is static. When KESTRUM_SHARED_LIBS is on (the test
# build) its sources compile once, into NAME_obj, and make two libraries: NAME, shared, which
# the tests and programs link, so that each test links a small object against it; and
# NAME_static, built only for the automation server libraries, which keep private copies of
# everything they link, as they ship.
function(kestrum_library name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS;INCLUDES;PRIVATE_INCLUDES" ${ARGN})
  set(qt Qt6::Core)
  if(A_WIDGETS)
    list(APPEND qt Qt6::Widgets)
  else()
    set_property(GLOBAL APPEND PROPERTY KESTRUM_DATA_LIBRARIES ${name})
  endif()
  kestrum_layer(layer)
  if(KESTRUM_SHARED_LIBS AND KESTRUM_LIBRARIES_FROM AND NOT layer STREQUAL "platform" AND NOT layer STREQUAL "core")
    kestrum_imported_library(${name} "${qt}" "${A_LIBS}" ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
    return()
  endif()
  if(KESTRUM_SHARED_LIBS)
    add_library(${name}_obj OBJECT ${A_SOURCES})
    kestrum_automoc(${name}_obj ${A_SOURCES})
    kestrum_sanitize(${name}_obj)
    kestrum_library_pch(${name}_obj "${A_WIDGETS}")
    target_include_directories(${name}_obj PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
    target_include_directories(${name}_obj PRIVATE ${A_PRIVATE_INCLUDES})
    # Compile settings only: the project libraries' own objects come from their libraries.
    set(compile_deps)
    set(shared_deps)
    set(static_deps)
    foreach(dep ${A_LIBS})
      if(dep MATCHES "::" OR dep MATCHES "^\\$<" OR dep MATCHES "^-" OR dep MATCHES "/")
        list(APPEND compile_deps ${dep})
        list(APPEND shared_deps ${dep})
        list(APPEND static_deps ${dep})
      else()
        list(APPEND compile_deps $<IF:$<TARGET_EXISTS:${dep}_obj>,${dep}_obj,${dep}>)
        list(APPEND shared_deps ${dep})
        list(APPEND static_deps $<IF:$<TARGET_EXISTS:${dep}_static>,${dep}_static,${dep}>)
      endif()
    endforeach()
    target_link_libraries(${name}_obj PUBLIC ${qt} ${compile_deps})
    add_library(${name} SHARED)
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    target_link_libraries(${name} PUBLIC ${name}_obj ${qt} ${shared_deps})
    add_library(${name}_static STATIC EXCLUDE_FROM_ALL)
    target_link_libraries(${name}_static PUBLIC ${name}_obj ${qt} ${static_deps})
    set_target_properties(${name} ${name}_static PROPERTIES AUTOMOC OFF)
  else()
    add_library(${name} STATIC ${A_SOURCES})
    # Each function in a section of its own, so that the program's link can put the functions
    # a start runs together (core/app/CMakeLists.txt).
    target_compile_options(${name} PRIVATE -ffunction-sections)
    kestrum_automoc(${name} ${A_SOURCES})
    kestrum_sanitize(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
    target_include_directories(${name} PRIVATE ${A_PRIVATE_INCLUDES})
    target_link_libraries(${name} PUBLIC ${qt} ${A_LIBS})
  endif()
endfunction()

# KESTRUM_LIBRARIES_FROM (scripts/build.sh sets it for build-asan/): a test tree (shared
# libraries) of the same checkout whose libraries above the platform and core layers this tree
# links instead of compiling them again. Those libraries are not sanitized in either tree, so
# the same objects serve both; the platform and core libraries are this tree's own.
set(KESTRUM_LIBRARIES_FROM "" CACHE PATH "A test tree whose libraries above platform and core this tree links instead of compiling them")

# kestrum_imported_library(NAME QT LIBS INCLUDES...): NAME as the shared library of that name
# in KESTRUM_LIBRARIES_FROM, with the include folders and links kestrum_library gives it.
# Each test links it only after that tree's libraries are brought up to date
# (kestrum_libraries_from).
function(kestrum_imported_library name qt libs)
  file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  add_library(${name} SHARED IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${KESTRUM_LIBRARIES_FROM}/${rel}/lib${name}.so
                        IMPORTED_SONAME lib${name}.so)
  target_include_directories(${name} INTERFACE ${ARGN})
  target_link_libraries(${name} INTERFACE ${qt} ${libs})
  set_property(TARGET kestrum_libraries_from APPEND PROPERTY KESTRUM_NAMES ${name})
  set_property(GLOBAL APPEND PROPERTY KESTRUM_IMPORTED_LIBRARIES ${name})
endfunction()

# A test that links a library of the other tree loads every library of this tree that it links
# at its start, so that none is left for the other tree's libraries to find in that tree,
# unsanitized; the other tests keep loading only what they call. Called once at the end.
function(kestrum_load_own_libraries)
  get_property(tests GLOBAL PROPERTY KESTRUM_TEST_TARGETS)
  get_property(imported GLOBAL PROPERTY KESTRUM_IMPORTED_LIBRARIES)
  foreach(t ${tests})
    kestrum_linked_closure(closure ${t})
    foreach(lib ${imported})
      if(lib IN_LIST closure)
        target_link_options(${t} PRIVATE -Wl,--no-as-needed)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
if(KESTRUM_LIBRARIES_FROM AND KESTRUM_SHARED_LIBS)
  # Brings the other tree's libraries up to date before anything here links them.
  add_custom_target(kestrum_libraries_from
    COMMAND ${CMAKE_COMMAND} --build ${KESTRUM_LIBRARIES_FROM} --target "$<TARGET_PROPERTY:kestrum_libraries_from,KESTRUM_NAMES>"
    COMMAND_EXPAND_LISTS USES_TERMINAL VERBATIM)
endif()

# kestrum_interface_library(NAME LIBS ...)
# A library with no sources yet: only what it links.
function(kestrum_interface_library name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${A_LIBS})
  if(KESTRUM_SHARED_LIBS)
    add_library(${name}_static INTERFACE)
    foreach(dep ${A_LIBS})
      if(dep MATCHES "::")
        target_link_libraries(${name}_static INTERFACE ${dep})
      else()
        target_link_libraries(${name}_static INTERFACE $<IF:$<TARGET_EXISTS:${dep}_static>,${dep}_static,${dep}>)
      endif()
    endforeach()
  endif()
endfunction()

# kestrum_library_resources(NAME RESOURCE_NAME qt_add_resources arguments...)
# Compiles resources into a library made by kestrum_library (into both of its forms in the
# test build).
function(kestrum_library_resources name resource)
  get_target_property(imported ${name} IMPORTED)
  if(imported)
    return() # compiled into the library of the other tree
  elseif(KESTRUM_SHARED_LIBS)
    qt_add_resources(${name} ${resource} ${ARGN})
    qt_add_resources(${name}_static ${resource}_static ${ARGN})
  else()
    qt_add_resources(${name} ${resource} ${ARGN})
  endif()
endfunction()

# The libraries an automation server library links: their static forms in the test build.
function(kestrum_static_libs out)
  set(result)
  foreach(dep ${ARGN})
    if(KESTRUM_SHARED_LIBS AND NOT dep MATCHES "::")
      list(APPEND result $<IF:$<TARGET_EXISTS:${dep}_static>,${dep}_static,${dep}>)
    else()
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kestrum_test_layer_wanted(LAYER OUT): whether this build builds and runs the tests of a
# layer: those of KESTRUM_TEST_LAYERS (every layer when empty) less KESTRUM_SKIP_TEST_LAYERS.
# scripts/build.sh builds the platform and core tests in a tree of their own, with those
# libraries under the sanitizers, and every other test in build/ without them.
function(kestrum_test_layer_wanted layer out)
  set(wanted ON)
  if(KESTRUM_TEST_LAYERS AND NOT layer IN_LIST KESTRUM_TEST_LAYERS)
    set(wanted OFF)
  endif()
  if(layer IN_LIST KESTRUM_SKIP_TEST_LAYERS)
    set(wanted OFF)
  endif()
  set(${out} ${wanted} PARENT_SCOPE)
endfunction()

# kestrum_test(NAME SOURCES ... LIBS ... [WIDGETS] [COST_PER_CASE n] [UNITY_BATCH n])
# A test executable; each GoogleTest suite (or run of small suites) becomes a CTest test
# (kestrum_test_suites), so that `ctest -j` spreads them over the cores. Tests compile at a low
# optimisation level with the shared precompiled header of kestrum_testpch, and run moc only
# when they declare Q_OBJECT.
function(kestrum_test name)
  if(NOT KESTRUM_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "WIDGETS" "COST_PER_CASE;UNITY_BATCH" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kestrum_test_target(${name} ${A_SOURCES})
  if(A_UNITY_BATCH)
    # In place of the 32 of kestrum_test_flags, beside the moc sources kestrum_automoc counted.
    get_target_property(batch ${name} UNITY_BUILD_BATCH_SIZE)
    math(EXPR batch "${batch} - 32 + ${A_UNITY_BATCH}")
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  if(KESTRUM_LIBRARIES_FROM AND KESTRUM_SHARED_LIBS)
    # Links the other tree's libraries once they are up to date (kestrum_load_own_libraries).
    add_dependencies(${name} kestrum_libraries_from)
    set_property(GLOBAL APPEND PROPERTY KESTRUM_TEST_TARGETS ${name})
  endif()
  if(A_WIDGETS)
    target_link_libraries(${name} PRIVATE kestrum_testmain_widgets)
  else()
    target_link_libraries(${name} PRIVATE kestrum_testmain)
  endif()
  # The project headers of the precompiled header (platform_dbtest, the dialogs and settings).
  target_link_libraries(${name} PRIVATE ${A_LIBS} platform_dbtest platform_dialogs GTest::gtest GTest::gmock)
  # Each test carries the layer of its folder as a label (platform, core, app or the
  # subsystem's folder), so that a run can take one layer (ctest -L). A layer that this build
  # does not test keeps its test targets (others refer to them) out of the build and of ctest.
  kestrum_layer(layer)
  kestrum_test_layer_wanted(${layer} wanted)
  if(NOT wanted)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_dependencies(kestrum_tests ${name})
  # Under the sanitizers the platform and core tests also look for leaks (the other tests
  # leave what the libraries they link keep to the end). The system libraries' own leaks are
  # suppressed in the test main.
  set(environment)
  if(KESTRUM_SANITIZE)
    if(layer STREQUAL "platform" OR layer STREQUAL "core")
      set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0")
    else()
      set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=0")
    endif()
  endif()
  set(cost 1)
  if(A_COST_PER_CASE)
    set(cost ${A_COST_PER_CASE})
  endif()
  kestrum_test_suites(${name} ${layer} ${cost} ${environment})
endfunction()

# kestrum_test_drivers(TARGET DRIVER): the database drivers a test executable's cases run on
# when the run has a Firebird server. A new test runs on both (SQLite and Firebird), the
# default; `kestrum_test_drivers(x_wtests sqlite)` leaves the Firebird cases of a
# driver-parameterised suite (".../firebird") out of ctest's run, for an executable whose
# cases reach the database only through units whose own tests run on both drivers (README,
# "Set-up", lists them and says why). Its cases still run on SQLite, and a
# case that asks for the server itself (not through the driver parameter) still runs.
function(kestrum_test_drivers target driver)
  if(NOT driver STREQUAL "sqlite")
    message(FATAL_ERROR "kestrum_test_drivers(${target} ${driver}): only sqlite narrows a test's drivers")
  endif()
  if(TARGET ${target})
    set_property(TARGET ${target} PROPERTY KESTRUM_TEST_DRIVERS ${driver})
  endif()
endfunction()

# The helpers that a test folder builds beside its tests (a library a test loads, a second
# process it starts) are left out of a build that does not test the folder's layer, as its
# tests are; a test of this build that needs one still has it built. Called once at the end.
function(kestrum_exclude_untested_helpers)
  set(queue ${PROJECT_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${subdirs})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT rel MATCHES "(^|/)tests(/|$)")
      continue()
    endif()
    if(rel MATCHES "^core/app(/|$)")
      set(layer app)
    else()
      string(REGEX REPLACE "/.*" "" layer "${rel}")
    endif()
    kestrum_test_layer_wanted(${layer} wanted)
    if(wanted)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
  endwhile()
endfunction()

# kestrum_test_suites(TARGET LABEL COST_PER_CASE [ENVIRONMENT value])
# One CTest test per GoogleTest suite of the executable (small neighbouring suites share one,
# KestrumTestSuites.cmake), found when ctest starts (after each build of it): the test runs its
# cases one after another, each in a process forked from the loaded program
# (testsupport/CaseRunner.h), so each case starts as fresh as when run alone while the program
# is loaded once per test. A case may take kCaseHangLimitSeconds (testsupport/HangLimits.h),
# a limit for hangs, not for speed. The cost
# (cases times COST_PER_CASE) lets ctest start the long suites first on a new build.
function(kestrum_test_suites name label cost)
  cmake_parse_arguments(A "" "ENVIRONMENT" "" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(tests_file ${base}_suites.cmake)
  # A case's hang limit, as the case runner keeps it (one constant for both).
  file(STRINGS ${PROJECT_SOURCE_DIR}/testsupport/HangLimits.h hang_line REGEX "kCaseHangLimitSeconds = [0-9]+")
  string(REGEX REPLACE ".*kCaseHangLimitSeconds = ([0-9]+).*" "\\1" hang "${hang_line}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testsupport/HangLimits.h)
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${name}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${PROJECT_SOURCE_DIR}/cmake/KestrumTestSuites.cmake\")\n"
    "    include(\"${PROJECT_SOURCE_DIR}/cmake/KestrumTestSuites.cmake\")\n"
    "    kestrum_write_suite_tests(EXE \"$<TARGET_FILE:${name}>\" TARGET ${name}\n"
    "      FILE \"${tests_file}\" DIR \"${CMAKE_CURRENT_BINARY_DIR}\" TIMEOUT ${hang} COST ${cost}\n"
    "      LABELS ${label} ENVIRONMENT \"${A_ENVIRONMENT}\"\n"
    "      DRIVERS \"$<TARGET_PROPERTY:${name},KESTRUM_TEST_DRIVERS>\")\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()


# kestrum_test_folder(PREFIX [DIR dir] [LIBS ...] [WIDGET_LIBS ...] [WIDGET_TESTS tst_x ...]
#                    [COST_PER_CASE n])
# The tests of one folder in two executables: PREFIX_tests (tst_*.cpp, a QCoreApplication) and
# PREFIX_wtests (tstw_*.cpp and the WIDGET_TESTS, a QApplication). Their sources are compiled
# in unity batches, so a folder's tests parse the common headers a few times instead of once
# a file; every GoogleTest case is still its own CTest test. The executables' names are put in
# PREFIX_TESTS and PREFIX_WTESTS (empty when the folder has no such tests) for extra settings.
function(kestrum_test_folder prefix)
  cmake_parse_arguments(A "" "DIR;COST_PER_CASE" "LIBS;WIDGET_LIBS;WIDGET_TESTS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  set(${prefix}_TESTS "" PARENT_SCOPE)
  set(${prefix}_WTESTS "" PARENT_SCOPE)
  if(NOT KESTRUM_TESTS)
    return()
  endif()
  file(GLOB plain CONFIGURE_DEPENDS ${A_DIR}/tst_*.cpp)
  file(GLOB widgets CONFIGURE_DEPENDS ${A_DIR}/tstw_*.cpp)
  foreach(t ${A_WIDGET_TESTS})
    list(REMOVE_ITEM plain ${A_DIR}/${t}.cpp)
    list(APPEND widgets ${A_DIR}/${t}.cpp)
  endforeach()
  # The tests of the program's start-up (core/app) link the program, so they are compiled last,
  # when nothing else is left to compile: each in two unity batches rather than one, which the
  # two cores of a CI machine compile side by side.
  kestrum_layer(layer)
  set(plain_batch)
  set(widgets_batch)
  if(layer STREQUAL "app")
    list(LENGTH plain n)
    math(EXPR plain_batch "(${n} + 1) / 2")
    list(LENGTH widgets n)
    math(EXPR widgets_batch "(${n} + 1) / 2")
  endif()
  if(plain)
    kestrum_test(${prefix}_tests SOURCES ${plain} LIBS ${A_LIBS} COST_PER_CASE ${A_COST_PER_CASE}
                 UNITY_BATCH ${plain_batch})
    set(${prefix}_TESTS ${prefix}_tests PARENT_SCOPE)
  endif()
  if(widgets)
    kestrum_test(${prefix}_wtests WIDGETS SOURCES ${widgets} LIBS ${A_LIBS} ${A_WIDGET_LIBS}
                 COST_PER_CASE ${A_COST_PER_CASE} UNITY_BATCH ${widgets_batch})
    set(${prefix}_WTESTS ${prefix}_wtests PARENT_SCOPE)
  endif()
endfunction()

# Test-only compile settings shared by every test target (and the precompiled header's own
# target, whose flags must match): -Og -g1, and unity batches of 32 test files, so that a
# folder's tests are one or two sources: each batch instantiates the same templates (the test
# framework's, the containers', the fixtures') again, and batches of 8 took a fifth more time
# in all (392 s of compiling against 317 s for the tests of build/).
function(kestrum_test_flags target)
  target_compile_options(${target} PRIVATE -Og ${KESTRUM_DEBUG_INFO})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KESTRUM_UNITY} UNITY_BUILD_BATCH_SIZE 32)
endfunction()

function(kestrum_test_target target)
  kestrum_test_flags(${target})
  set(headers)
  foreach(src ${ARGN})
    get_filename_component(dir ${src} DIRECTORY)
    if(NOT dir)
      set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB local_headers ${dir}/*.h)
    list(APPEND headers ${local_headers})
  endforeach()
  kestrum_automoc(${target} ${ARGN} ${headers})
  if(TARGET kestrum_testpch)
    target_precompile_headers(${target} REUSE_FROM kestrum_testpch)
  endif()
endfunction()

# kestrum_subsystem(NAME FOLDER_TITLE)
# The data library of a subsystem folder: its plain units and data modules (*.cpp in the
# folder), and its tests (tests/tst_*.cpp). The folder's table declarations (<Name>Schema.cpp
# with schema/*.schema compiled in as ":/kestrum/<name>/schema/*.schema") are a small library
# of their own, <name>_schema, so that the site's tables can be declared without linking the
# subsystem. Forms in forms/ become <name>_forms. The tests are <name>_tests and <name>_wtests
# (kestrum_test_folder).
function(kestrum_subsystem name)
  cmake_parse_arguments(A "" "" "LIBS;FORM_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB schema_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Schema.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*Schema.h)
  file(GLOB schema_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/schema/*.schema)
  set(schema_lib)
  if(schema_sources)
    list(REMOVE_ITEM sources ${schema_sources})
    kestrum_library(${name}_schema SOURCES ${schema_sources} LIBS platform_db core_aliases)
    if(schema_files)
      kestrum_library_resources(${name}_schema ${name}_resources PREFIX /kestrum/${name} FILES ${schema_files})
    endif()
    set(schema_lib ${name}_schema)
  endif()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(REMOVE_ITEM sources ${schema_sources})
    kestrum_library(${name} SOURCES ${sources} LIBS core ${schema_lib} ${A_LIBS})
  else()
    # Nothing but table declarations yet.
    kestrum_interface_library(${name} LIBS core ${schema_lib} ${A_LIBS})
  endif()
  if(schema_files AND NOT schema_sources)
    kestrum_library_resources(${name} ${name}_resources PREFIX /kestrum/${name} FILES ${schema_files})
  endif()
  file(GLOB form_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/forms/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/forms/*.h)
  if(form_sources)
    kestrum_library(${name}_forms WIDGETS SOURCES ${form_sources} LIBS ${name} core_forms ${A_FORM_LIBS})
  else()
    kestrum_interface_library(${name}_forms LIBS ${name} core_forms)
  endif()
  kestrum_test_folder(${name} LIBS ${name} platform_dbtest WIDGET_LIBS ${name}_forms)
  set(${name}_TESTS ${${name}_TESTS} PARENT_SCOPE)
  set(${name}_WTESTS ${${name}_WTESTS} PARENT_SCOPE)
endfunction()

# The libraries a target links, directly and through other targets (generator expressions
# such as $<LINK_ONLY:x> are looked through).
function(kestrum_linked_closure out target)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l MATCHES "^\\$<")
        continue()
      endif()
      list(APPEND queue ${l})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a data library (one not declared WIDGETS) links Qt Widgets,
# directly or through another library: a rule that a test needs must never need a window.
function(kestrum_check_layers)
  get_property(libs GLOBAL PROPERTY KESTRUM_DATA_LIBRARIES)
  foreach(lib ${libs})
    kestrum_linked_closure(closure ${lib})
    foreach(forbidden Qt6::Widgets Qt::Widgets Qt6::PrintSupport Qt6::Charts)
      if(forbidden IN_LIST closure)
        message(FATAL_ERROR "The data library ${lib} links ${forbidden}; only libraries declared WIDGETS may.")
      endif()
    endforeach()
  endforeach()
endfunction()
