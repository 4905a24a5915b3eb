# Installing as a Linux desktop program: `cmake --install <build> [--prefix <prefix>]`, all of it
# in the component "kestrum", under the GNU installation folders:
#   bin/                      Kestrum, absences, kestrum-audit
#   lib/kestrum/              libVasselin.so and libCrandor.so, the in-process libraries the
#                             programs load by path (paths::programLibraryDirs); in the test build
#                             also the project's shared libraries the programs link
#   share/applications/       kestrum.desktop, kestrum-absences.desktop (Exec names the installed
#                             program, under the prefix the installation is given)
#   share/icons/hicolor/scalable/apps/   their icons (and 128x128/apps, the same as PNG)
#   share/doc/kestrum/help/   the help pages (index.htm the contents), as a site's hHelp gets them
# The programs read nothing from their own folder (message texts and schemas are compiled in) and
# write what belongs "beside the program" in the user's data folder, so the installed folders
# may be read-only.

include(GNUInstallDirs)

set(KESTRUM_INSTALL_COMPONENT kestrum)
set(KESTRUM_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kestrum)

# kestrum_program_icon(TARGET NAME): compiles dist/icons/NAME.png into the program as
# ":/icons/NAME.png", the icon its windows show (PNG, so no image plug-in beyond Qt's own is needed).
function(kestrum_program_icon target name)
  qt_add_resources(${target} "${name}_icon" PREFIX "/" BASE ${PROJECT_SOURCE_DIR}/dist
                   FILES ${PROJECT_SOURCE_DIR}/dist/icons/${name}.png)
endfunction()

# kestrum_install(): the install rules; called once every target exists.
function(kestrum_install)
  set(component COMPONENT ${KESTRUM_INSTALL_COMPONENT})
  set(programs Kestrum absences kestrum-audit)
  set(servers Vasselin Crandor)

  # The library folder relative to the program folder, compiled into the path helpers, so
  # that an installed program finds its libraries wherever the prefix puts it.
  file(RELATIVE_PATH from_program ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/kestrum)
  if(TARGET platform_paths_obj)
    set(paths_target platform_paths_obj)
  else()
    set(paths_target platform_paths)
  endif()
  target_compile_definitions(${paths_target} PRIVATE KESTRUM_LIBRARY_DIR_FROM_PROGRAM="${from_program}")

  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${component})
  install(TARGETS ${servers} LIBRARY DESTINATION ${KESTRUM_INSTALL_LIBDIR} ${component})
  if(KESTRUM_SHARED_LIBS)
    # The test build's programs link the project's libraries as shared libraries: they go
    # beside the two in-process libraries, found through the programs' run path.
    set(linked)
    foreach(program ${programs} ${servers})
      kestrum_linked_closure(closure ${program})
      list(APPEND linked ${closure})
    endforeach()
    list(REMOVE_DUPLICATES linked)
    set(libraries)
    foreach(lib ${linked})
      if(TARGET ${lib} AND NOT lib IN_LIST servers)
        get_target_property(aliased ${lib} ALIASED_TARGET)
        get_target_property(imported ${lib} IMPORTED)
        get_target_property(type ${lib} TYPE)
        if(NOT aliased AND NOT imported AND type STREQUAL "SHARED_LIBRARY")
          list(APPEND libraries ${lib})
        endif()
      endif()
    endforeach()
    if(libraries)
      install(TARGETS ${libraries} LIBRARY DESTINATION ${KESTRUM_INSTALL_LIBDIR} ${component})
      set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${from_program}")
  endif()

  # The desktop entries name the installed programs: written when installing, under the
  # prefix of that installation.
  install(CODE "set(KESTRUM_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/dist\")
set(KESTRUM_DESKTOP_BINARY \"${CMAKE_BINARY_DIR}/dist\")
set(KESTRUM_DESKTOP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(KESTRUM_DESKTOP_DATADIR \"${CMAKE_INSTALL_DATADIR}\")" ${component})
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/KestrumDesktopEntries.cmake ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/dist/icons/kestrum.svg ${PROJECT_SOURCE_DIR}/dist/icons/kestrum-absences.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps ${component})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/core/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrum/help ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/dist/icons/kestrum.png ${PROJECT_SOURCE_DIR}/dist/icons/kestrum-absences.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps ${component})
endfunction()
