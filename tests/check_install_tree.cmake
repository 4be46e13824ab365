cmake_minimum_required(VERSION 3.25)
# Installs the build into a staging directory as a package would, checks
# the tree, and runs the installed advert-record from there.
#   -DBUILD=... -DSTAGE=...
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
file(GLOB_RECURSE installed RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT installed)
# Under etc/ only the board's words: the telnet units are there to be
# enabled, not enabled.
set(units usr/lib/systemd/system)
set(expected etc/advert/texts.toml usr/bin/advert usr/bin/advert-make usr/bin/advert-record usr/lib/advert/advert-window.so
             ${units}/advert-telnet.socket
             ${units}/advert-telnet@.service usr/share/advert/dos/ADVERT.COM
             usr/share/advert/dos/README.txt usr/share/applications/advert.desktop
             usr/share/doc/advert/changelog.gz usr/share/doc/advert/copyright)
foreach(size 128 16 22 24 256 32 48 64)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/advert.png)
endforeach()
list(APPEND expected usr/share/man/man1/advert-make.1.gz usr/share/man/man1/advert-record.1.gz
                     usr/share/man/man6/advert.6.gz
                     usr/share/metainfo/org.talvenmoor.advert.metainfo.xml)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
# The service starts the program where the prefix put it.
file(STRINGS ${STAGE}/${units}/advert-telnet@.service start REGEX "^ExecStart=")
if(NOT start STREQUAL "ExecStart=/usr/bin/advert --telnet --texts /etc/advert/texts.toml")
  message(FATAL_ERROR "the installed telnet service starts: ${start}")
endif()
# The installed advert finds its window's module where installing put it:
# with no display, what it says is that, not that the module is missing.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=SDL_VIDEODRIVER ${STAGE}/usr/bin/advert --window
                INPUT_FILE /dev/null RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^advert: no display to open a window on")
  message(FATAL_ERROR "the installed advert --window without a display: ${rc} ${err}")
endif()
execute_process(COMMAND ${STAGE}/usr/bin/advert-record --version OUTPUT_VARIABLE version
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^advert-record [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "the installed advert-record --version: ${rc} ${version}")
endif()
execute_process(COMMAND ${STAGE}/usr/bin/advert-record --from 70 shot.png
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/shot.png)
  message(FATAL_ERROR "the installed advert-record could not record: ${rc} ${err}")
endif()
file(REMOVE_RECURSE "${STAGE}")
