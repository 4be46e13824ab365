cmake_minimum_required(VERSION 3.25)
# Fails when the advert's own code needs anything from outside but the
# machine's primitives and the display's BIOS calls: no C++ runtime, no C
# library, no heap, no exceptions, and no static constructors.
execute_process(COMMAND ${NM} --undefined-only --demangle ${LIBRARY}
                OUTPUT_VARIABLE undefinedText RESULT_VARIABLE rc)
execute_process(COMMAND ${NM} --defined-only --demangle ${LIBRARY} OUTPUT_VARIABLE definedText)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(allowed PortIn PortOut DisableInterrupts EnableInterrupts FrameStoreByte FrameLoadByte
            FrameStoreWord FrameLoadWord FarLoadByte WriteStandardOutput
            SetVideoMode LocateFont KeyPending ReadKey)
# The optimiser turns copying and clearing loops into calls of these three,
# whatever the code says; every machine has them (the DOS runtime defines
# them itself), so they count as the machine's. Anything else from the C
# library still fails.
list(APPEND allowed memcpy memmove memset)
set(defined "")
string(REPLACE "\n" ";" definedLines "${definedText}")
foreach(line IN LISTS definedLines)
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^(]+)")
    list(APPEND defined "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(bad "")
string(REPLACE "\n" ";" undefinedLines "${undefinedText}")
foreach(line IN LISTS undefinedLines)
  if(line MATCHES "^ +U ([^(]+)")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name IN_LIST allowed AND NOT name IN_LIST defined)
      list(APPEND bad "${name}")
    endif()
  endif()
endforeach()
if(definedText MATCHES "_GLOBAL__sub_I|global constructors")
  message(FATAL_ERROR "The advert's code has a static constructor: a bare PC would not run it")
endif()
if(bad)
  list(REMOVE_DUPLICATES bad)
  message(FATAL_ERROR "The advert's code calls outside the machine: ${bad}")
endif()
