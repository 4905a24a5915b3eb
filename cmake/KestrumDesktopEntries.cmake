# Install-time script (KestrumInstall.cmake): writes the desktop entries with the installed
# programs' folder in Exec and installs them.
foreach(var KESTRUM_DESKTOP_SOURCE KESTRUM_DESKTOP_BINARY KESTRUM_DESKTOP_BINDIR KESTRUM_DESKTOP_DATADIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set: run this script through cmake --install")
  endif()
endforeach()

if(IS_ABSOLUTE "${KESTRUM_DESKTOP_BINDIR}")
  set(bindir "${KESTRUM_DESKTOP_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${KESTRUM_DESKTOP_BINDIR}")
endif()
if(IS_ABSOLUTE "${KESTRUM_DESKTOP_DATADIR}")
  set(datadir "${KESTRUM_DESKTOP_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${KESTRUM_DESKTOP_DATADIR}")
endif()

set(entries)
foreach(entry kestrum kestrum-absences)
  file(READ "${KESTRUM_DESKTOP_SOURCE}/${entry}.desktop.in" text)
  string(REPLACE "@KESTRUM_BINDIR@" "${bindir}" text "${text}")
  # A program path with blanks is quoted, as the desktop entry rules want.
  if(bindir MATCHES "[ \t]")
    string(REGEX REPLACE "\nExec=([^\n]*)" "\nExec=\"\\1\"" text "${text}")
  endif()
  file(WRITE "${KESTRUM_DESKTOP_BINARY}/${entry}.desktop" "${text}")
  list(APPEND entries "${KESTRUM_DESKTOP_BINARY}/${entry}.desktop")
endforeach()
# file(INSTALL) adds $DESTDIR and records the files in the installation's manifest.
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES ${entries})
