cmake_minimum_required(VERSION 3.25)
# advert-dump refuses what is not a step count, with exit code 2.
foreach(args "" "-1" "12x" "abc" "1 2" "--font" "--font /nonexistent 1" "--palette /dev/null 1")
  separate_arguments(argv UNIX_COMMAND "${args}")
  execute_process(COMMAND ${DUMP} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^advert-dump: ")
    message(FATAL_ERROR "advert-dump '${args}': exit ${rc}, stderr '${err}', ${out}")
  endif()
endforeach()
