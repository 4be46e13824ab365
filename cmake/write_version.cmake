cmake_minimum_required(VERSION 3.25)
# Writes the version header: the project's version and, when built from a
# git checkout, git's description of it. Run at every build; the header is
# touched only when its text changes, so nothing is rebuilt for nothing.
#   -DVERSION=0.1.0 -DSOURCE_DIR=... -DGIT=... -DOUT=.../version.h
set(text "${VERSION}")
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" describe --always --dirty --tags
                  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE described
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND described)
    set(text "${VERSION} (git ${described})")
  endif()
endif()
set(content "// Made by cmake/write_version.cmake at build time.\n#pragma once\n\n// What every program's --version reports.\nconstexpr const char kAdvertVersion[] = \"${text}\";\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
