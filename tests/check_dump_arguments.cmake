cmake_minimum_required(VERSION 3.25)
# advert-dump refuses what is not a step count, with exit code 2 and one
# line of what was wrong and one of where to read more.
foreach(args "" "-1" "12x" "abc" "1 2" "--font" "--palette /dev/null 1" "--nope 1" "--fon x 1"
             "--help=1" "-- --help")
  separate_arguments(argv UNIX_COMMAND "${args}")
  execute_process(COMMAND ${DUMP} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL ""
     OR NOT err MATCHES "^advert-dump: [^\n]+\n\\(advert-dump --help tells more\\)\n$")
    message(FATAL_ERROR "advert-dump '${args}': exit ${rc}, stderr '${err}', ${out}")
  endif()
endforeach()
# A file it cannot open is no mistake in the command line: exit code 1,
# and one line of why.
foreach(args "--font /nonexistent 1" "--palette /nonexistent/palette 1")
  separate_arguments(argv UNIX_COMMAND "${args}")
  execute_process(COMMAND ${DUMP} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT out STREQUAL ""
     OR NOT err MATCHES "^advert-dump: cannot read [a-z ]+ /nonexistent[^\n]*: [^\n]+\n$")
    message(FATAL_ERROR "advert-dump '${args}': exit ${rc}, stderr '${err}', ${out}")
  endif()
endforeach()
# ... and answers --help and --version on standard output, and takes a
# count after "--".
foreach(case "--help|^usage: advert-dump .*--palette FILE.*Exit codes"
             "--version|^advert-dump [0-9]")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 pattern)
  execute_process(COMMAND ${DUMP} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "advert-dump ${args}: exit ${rc}, stderr '${err}', ${out}")
  endif()
endforeach()
foreach(args "-- 0" "0 --")
  separate_arguments(argv UNIX_COMMAND "${args}")
  set(picture ${CMAKE_CURRENT_BINARY_DIR}/advert-dump-arguments.bin)
  execute_process(COMMAND ${DUMP} ${argv} RESULT_VARIABLE rc OUTPUT_FILE ${picture}
                  ERROR_VARIABLE err)
  file(SIZE ${picture} size)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT size EQUAL 64768)
    message(FATAL_ERROR "advert-dump '${args}': exit ${rc}, stderr '${err}', ${size} bytes")
  endif()
endforeach()
