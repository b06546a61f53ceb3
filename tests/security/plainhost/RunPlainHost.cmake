# Runs the plain C host in a fresh folder and checks what it wrote to standard error: every
# window it asked for was refused with a line of its own, every message box was written out.
# Arguments: PROGRAM, READELF, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The program must depend on the library alone (and the C runtime), or it would prove nothing
# about a host without Qt.
if(READELF)
  execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
  foreach(entry IN LISTS needed)
    if(NOT entry MATCHES "libQELVIX\\.so|libc\\.so")
      message(FATAL_ERROR "the plain host links more than the library: ${entry}")
    endif()
  endforeach()
endif()

# Settings files of its own, and no display: the host has no GUI whatever the machine has.
set(ENV{HALLORANT_MACHINE_SETTINGS} "${WORK}/machine.ini")
set(ENV{HALLORANT_WINDOWS_DIR} "${WORK}")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND "${PROGRAM}" "${WORK}/"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "standard output:\n${out}")
message(STATUS "standard error:\n${err}")
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the plain host ended with ${rc}")
endif()

foreach(expected
    "QELVIX: the window \"User Login\" cannot open"
    "QELVIX: the window \"Change User Password\" cannot open"
    "QELVIX: the window \"Change User Login\" cannot open"
    "QELVIX: the window \"User Screen Lock\" cannot open"
    "QELVIX: the window \"Set User Access\" cannot open"
    "QELVIX: the window \"Browse Users\" cannot open"
    "QELVIX: the window \"Choose Font\" cannot open"
    "QELVIX: Security: Access Denied"
    "QELVIX: Security: Your access to this part of the program has been restricted."
    "QELVIX: Security: No users exist for this Application / Security Area. Do you want to grant access"
    "QELVIX: Security: No users exist for this Application / Security Area. Do you want to add"
    "QELVIX: Security: Incorrect Old Password"
    "QELVIX: Security: a note from the host")
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing on standard error: ${expected}")
  endif()
endforeach()

# A host that ends without closing the tables must end as cleanly: the library's tables close
# while the process ends, after the connection they were opened through.
file(REMOVE_RECURSE "${WORK}/open")
file(MAKE_DIRECTORY "${WORK}/open")
set(ENV{HALLORANT_MACHINE_SETTINGS} "${WORK}/open/machine.ini")
execute_process(COMMAND "${PROGRAM}" "${WORK}/open/" --leave-open
  WORKING_DIRECTORY "${WORK}/open"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the plain host that left its tables open ended with ${rc}:\n${out}")
endif()
