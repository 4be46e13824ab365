# Builds .COM programs for a real PC under DOS with the host's own g++:
# 386 real-mode code (-m16), no C or C++ library, linked at offset 100h
# into one 64 KiB segment and turned into a flat binary. The web build,
# whose compiler is emscripten's, asks for the host's g++ and objcopy by
# name, so that the page carries the very ADVERT.COM the host build makes.
#
#   add_dos_program(ADVERT.COM SOURCES a.cpp b.S ...)
# makes the target dos-ADVERT.COM and the file ${DOS_DIR}/ADVERT.COM.
# DOS_MACHINE_SOURCES are the real PC under DOS (display/dos) that every
# such program built on the advert's core runs on.

set(DOS_DIR ${CMAKE_BINARY_DIR}/dos)
if(EMSCRIPTEN)
  find_program(DOS_CXX g++ NO_CMAKE_FIND_ROOT_PATH)
  find_program(DOS_OBJCOPY objcopy NO_CMAKE_FIND_ROOT_PATH)
  if(NOT DOS_CXX OR NOT DOS_OBJCOPY)
    message(WARNING "The host's g++ or objcopy is missing: ADVERT.COM is left out")
    return()
  endif()
else()
  set(DOS_CXX ${CMAKE_CXX_COMPILER})
  set(DOS_OBJCOPY ${CMAKE_OBJCOPY})
endif()
set(DOS_MACHINE_SOURCES
  ${CMAKE_SOURCE_DIR}/display/dos/start.S
  ${CMAKE_SOURCE_DIR}/display/dos/machine_dos.cpp
  ${CMAKE_SOURCE_DIR}/display/dos/runtime.cpp)
set(DOS_FLAGS
  -m16 -march=i386 -std=c++20 -Os
  -ffreestanding -nostdinc++ -I${CMAKE_SOURCE_DIR}/display/dos/include -I${CMAKE_SOURCE_DIR}
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-pic -fno-pie
  -fno-asynchronous-unwind-tables -fno-stack-protector -fcf-protection=none
  -Wall -Wextra
  # No system libgcc: it is 32-bit code. What would need it fails the link.
  -nostdlib -no-pie -Wl,-m,elf_i386 -Wl,--build-id=none -Wl,--no-warn-rwx-segments
  -Wl,-T,${CMAKE_SOURCE_DIR}/display/dos/dos.ld)
# Warnings are errors here as in the rest of the build, where it asks.
if(CMAKE_COMPILE_WARNING_AS_ERROR)
  list(APPEND DOS_FLAGS -Werror)
endif()

function(add_dos_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(elf ${DOS_DIR}/${name}.elf)
  set(com ${DOS_DIR}/${name})
  add_custom_command(
    OUTPUT ${com}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_DIR}
    COMMAND ${DOS_CXX} ${DOS_FLAGS} -o ${elf} ${ARG_SOURCES}
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/display/dos/dos.ld
    IMPLICIT_DEPENDS CXX ${ARG_SOURCES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building ${name} for DOS"
    VERBATIM)
  add_custom_target(dos-${name} ALL DEPENDS ${com})
endfunction()
