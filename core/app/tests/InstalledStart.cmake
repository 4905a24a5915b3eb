# The installed program starts from a read-only installation on a new machine:
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DLIBDIR=<lib dir> -DCOMPONENT=<component> -P InstalledStart.cmake
# installs the build's component into a scratch prefix, takes the write permission off it,
# starts bin/Kestrum --check-start with new site, settings and data folders, and checks that
# the start set up the site, registered the libraries from the installed library folder and
# changed nothing in the prefix.
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR WORK_DIR LIBDIR COMPONENT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# A scratch folder of this run; what an earlier run left read-only is made removable first.
if(EXISTS ${WORK_DIR})
  file(CHMOD_RECURSE ${WORK_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(REMOVE_RECURSE ${WORK_DIR})
endif()
set(prefix ${WORK_DIR}/prefix)
set(home ${WORK_DIR}/home)
set(runtime ${WORK_DIR}/runtime)
file(MAKE_DIRECTORY ${home} ${runtime})
file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${COMPONENT}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed (${result}):\n${output}")
endif()

# What the installation holds.
foreach(file bin/Kestrum bin/absences bin/kestrum-audit ${LIBDIR}/kestrum/libVasselin.so ${LIBDIR}/kestrum/libCrandor.so
        share/applications/kestrum.desktop share/applications/kestrum-absences.desktop
        share/icons/hicolor/scalable/apps/kestrum.svg share/icons/hicolor/scalable/apps/kestrum-absences.svg)
  if(NOT EXISTS ${prefix}/${file})
    fail("The installation lacks ${file}")
  endif()
endforeach()
foreach(entry kestrum:Kestrum kestrum-absences:absences)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 name)
  list(GET entry 1 program)
  file(STRINGS ${prefix}/share/applications/${name}.desktop exec REGEX "^Exec=")
  if(NOT exec STREQUAL "Exec=${prefix}/bin/${program}")
    fail("${name}.desktop starts '${exec}', not the installed ${program}")
  endif()
  file(STRINGS ${prefix}/share/applications/${name}.desktop icon REGEX "^Icon=")
  if(NOT icon STREQUAL "Icon=${name}")
    fail("${name}.desktop names the icon '${icon}'")
  endif()
endforeach()

# The installation as it is before the start: every entry with its time and size.
function(snapshot out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${prefix} ${prefix}/*)
  list(SORT entries)
  set(lines)
  foreach(entry ${entries})
    file(TIMESTAMP ${prefix}/${entry} time "%Y-%m-%dT%H:%M:%S" UTC)
    set(size dir)
    if(NOT IS_DIRECTORY ${prefix}/${entry})
      file(SIZE ${prefix}/${entry} size)
    endif()
    list(APPEND lines "${entry} ${time} ${size}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
snapshot(before)
# Read-only, as an installation under /usr is for its users (root still writes: the
# snapshot catches that).
file(CHMOD_RECURSE ${prefix} DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
     FILE_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A new machine: no site, no settings, no data folder; nothing of the user's own.
set(site ${WORK_DIR}/site)
set(settings ${WORK_DIR}/settings)
# One start of the installed program on that machine, as a user starts it: its exit code and
# what it printed.
function(start_installed)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=KESTRUM_SYSTEM_DRIVE
            HOME=${home} XDG_DATA_HOME=${home}/.local/share XDG_RUNTIME_DIR=${runtime}
            KESTRUM_SITE_DIR=${site} KESTRUM_WINDOWS_DIR=${settings} QT_QPA_PLATFORM=offscreen
            ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=0
            ${prefix}/bin/Kestrum --check-start
    WORKING_DIRECTORY ${home}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
    TIMEOUT 120)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()
start_installed()
if(NOT result EQUAL 0)
  fail("The installed Kestrum --check-start ended with ${result}:\n${output}")
endif()

# The site of the first start, and the libraries registered from the installed folder.
foreach(file ${site}/global/kestrum.db ${site}/central/kestrum.db ${site}/employees/default/kestrum.db ${site}/global/Global.ini
        ${settings}/Reraru.Ini ${settings}/Zelquor.INI ${settings}/aliases.ini ${settings}/automation.ini)
  if(NOT EXISTS ${file})
    fail("The first start did not make ${file}:\n${output}")
  endif()
endforeach()
file(READ ${settings}/automation.ini registry)
foreach(library libVasselin.so libCrandor.so)
  file(REAL_PATH ${prefix}/${LIBDIR}/kestrum/${library} installed)
  string(FIND "${registry}" "${installed}" at)
  if(at EQUAL -1)
    fail("automation.ini does not name ${installed}:\n${registry}")
  endif()
endforeach()

# Further starts on the site now made, as a user starts the program again and again: each
# ends as it should, and none says that Qt's application object was made off the program's
# main thread (a thread of the start that used Qt before the application object existed).
function(check_start_output output what)
  foreach(warning "was not created in the main() thread" "in a different thread" "threads started with QThread")
    string(FIND "${output}" "${warning}" at)
    if(NOT at EQUAL -1)
      fail("${what} said \"${warning}\":\n${output}")
    endif()
  endforeach()
endfunction()
check_start_output("${output}" "The first start")
if(NOT DEFINED REPEATED_STARTS)
  set(REPEATED_STARTS 20)
endif()
foreach(run RANGE 1 ${REPEATED_STARTS})
  start_installed()
  if(NOT result EQUAL 0)
    fail("Start ${run} after the first ended with ${result}:\n${output}")
  endif()
  check_start_output("${output}" "Start ${run} after the first")
endforeach()

snapshot(after)
if(NOT before STREQUAL after)
  fail("The start changed the installation:\nbefore: ${before}\nafter: ${after}")
endif()

file(CHMOD_RECURSE ${WORK_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
file(REMOVE_RECURSE ${WORK_DIR})
