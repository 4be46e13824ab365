cmake_minimum_required(VERSION 3.25)
# A manual page must format without a single warning from groff, and name
# every option its program's --help names.
#   -DPAGE=... -DPROGRAM=...
execute_process(COMMAND ${CMAKE_COMMAND} -E env MAN_KEEP_STDERR=1 LC_ALL=C.UTF-8
                        man --warnings -l ${PAGE}
                OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "" OR shown STREQUAL "")
  message(FATAL_ERROR "${PAGE}: man exited ${rc}:\n${warnings}")
endif()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help)
file(READ ${PAGE} source)
string(REPLACE "\\-" "-" source "${source}")
string(REGEX MATCHALL "--[a-z0-9:-]+" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
  string(FIND "${source}" "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} does not name ${option}, which --help does")
  endif()
endforeach()
