cmake_minimum_required(VERSION 3.25)
# The telnet callers' socket and service must pass systemd-analyze verify
# without a word (it only warns of a key it does not know) and carry the
# limits and the sandbox a board's machine relies on. The service is
# written here as installing writes it, naming the program just built,
# which verify requires to exist.
#   -DANALYZE=... -DUNITS=dist/systemd -DPROGRAM=... -DPAGE=... -DWORK=...
#   [-DDROP=key=] [-DADD=line]: the same service without that key's line
#   or with one more, which must fail the check
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/man/man6")
set(ADVERT_PROGRAM "${PROGRAM}")
set(ADVERT_TEXTS /etc/advert/texts.toml)
set(service "${WORK}/advert-telnet@.service")
set(socket "${WORK}/advert-telnet.socket")
configure_file("${UNITS}/advert-telnet@.service.in" "${service}" @ONLY)
configure_file("${UNITS}/advert-telnet.socket" "${socket}" COPYONLY)
if(DEFINED DROP OR DEFINED ADD)
  file(READ "${service}" text)
  if(DEFINED DROP)
    string(REGEX REPLACE "\n${DROP}[^\n]*\n" "\n" text "${text}")
  endif()
  if(DEFINED ADD)
    string(APPEND text "${ADD}\n")
  endif()
  file(WRITE "${service}" "${text}")
endif()
# The units name their manual page, which verify looks up with man.
file(COPY "${PAGE}" DESTINATION "${WORK}/man/man6")

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANPATH=${WORK}/man LC_ALL=C
                        ${ANALYZE} verify ${socket} ${service}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify: ${rc}\n${out}${err}")
endif()

# Each line as it must stand in its unit: what the connection is, and
# what one caller's advert may reach and take.
set(socket_lines "ListenStream=23" "Accept=yes" "MaxConnections=[1-9][0-9]*"
                 "MaxConnectionsPerSource=[1-9][0-9]*" "WantedBy=sockets.target")
set(service_lines
    "ExecStart=[^ ]+/advert --telnet --texts /etc/advert/texts.toml" "StandardInput=socket" "StandardOutput=socket"
    "StandardError=journal" "RuntimeMaxSec=[1-9][0-9]*(s|min|h)?" "MemoryMax=[1-9][0-9]*[KMG]"
    "TasksMax=[1-9][0-9]*" "DynamicUser=yes" "NoNewPrivileges=yes" "CapabilityBoundingSet="
    "AmbientCapabilities=" "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes"
    "PrivateDevices=yes" "PrivateNetwork=yes" "RestrictAddressFamilies=none"
    "ProtectKernelTunables=yes" "ProtectKernelModules=yes" "ProtectKernelLogs=yes"
    "LockPersonality=yes" "MemoryDenyWriteExecute=yes" "SystemCallFilter=@system-service")
foreach(unit socket service)
  file(STRINGS "${${unit}}" lines)
  foreach(wanted IN LISTS ${unit}_lines)
    set(found NO)
    foreach(line IN LISTS lines)
      if(line MATCHES "^${wanted}$")
        set(found YES)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "advert-telnet ${unit}: no line ${wanted}")
    endif()
  endforeach()
endforeach()
# Only the socket starts a caller's advert: an [Install] section in the
# service would let it be enabled on its own, with no connection.
file(READ "${service}" text)
if(text MATCHES "\\[Install\\]")
  message(FATAL_ERROR "advert-telnet@.service has an [Install] section")
endif()

# What systemd makes of the sandbox as a whole, for whoever reads the log.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                        ${ANALYZE} security --offline=yes ${service}
                OUTPUT_VARIABLE security ERROR_VARIABLE err)
string(REGEX MATCH "Overall exposure level[^\n]*" exposure "${security}")
message(STATUS "${exposure}")
file(REMOVE_RECURSE "${WORK}")
