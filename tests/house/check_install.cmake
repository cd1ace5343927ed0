# Installs the build tree into a scratch prefix and checks what a player's desktop and a distribution need:
# the stripped command, the data in share/ottumdash, the documents with the fonts' licence, a desktop entry
# and metainfo that validate, the icons, the score service and its unit, and the information options that
# start nothing.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE _result
    OUTPUT_QUIET)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${_result}")
endif()

function(require_files)
    foreach(_file IN LISTS ARGN)
        if(NOT EXISTS ${_file})
            message(FATAL_ERROR "the installed game lacks ${_file}")
        endif()
    endforeach()
endfunction()

set(_command ${PREFIX}/bin/ottumdash)
set(_data ${PREFIX}/share/ottumdash)
set(_doc ${PREFIX}/share/doc/ottumdash)
require_files(${_command} ${_data}/OttumDash.tva ${_data}/splash/splashScreen.xml ${_doc}/NOTICE.txt
    ${_doc}/DejaVu-fonts.txt ${_doc}/README.md)
file(REAL_PATH ${_command} _program)
if(NOT _program STREQUAL "${PREFIX}/libexec/ottumdash/OttumDash")
    message(FATAL_ERROR "${_command} leads to ${_program}, not to the program in libexec/ottumdash")
endif()
# The game puts one name on the PATH.
file(GLOB _on_path RELATIVE ${PREFIX}/bin ${PREFIX}/bin/*)
if(NOT _on_path STREQUAL "ottumdash")
    message(FATAL_ERROR "bin/ holds ${_on_path}, not the one command ottumdash")
endif()
file(STRINGS ${_doc}/DejaVu-fonts.txt _licence REGEX "Bitstream")
if(NOT _licence)
    message(FATAL_ERROR "${_doc}/DejaVu-fonts.txt does not hold the fonts' licence")
endif()

# Stripped: no static symbol table is left, only the dynamic one.
execute_process(COMMAND nm ${_program} RESULT_VARIABLE _nm OUTPUT_VARIABLE _symbols ERROR_VARIABLE _nm_error)
if(NOT _nm_error MATCHES "no symbols")
    message(FATAL_ERROR "${_command} is not stripped")
endif()

set(_entry ${PREFIX}/share/applications/ottumdash.desktop)
file(STRINGS ${_entry} _lines)
foreach(_wanted "Type=Application" "Name=Ottum Dash!" "Exec=ottumdash" "Icon=ottumdash" "Terminal=false")
    list(FIND _lines "${_wanted}" _at)
    if(_at LESS 0)
        message(FATAL_ERROR "${_entry} lacks the line ${_wanted}")
    endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${_entry} RESULT_VARIABLE _valid OUTPUT_VARIABLE _says ERROR_VARIABLE _says)
if(NOT _valid EQUAL 0 OR _says)
    message(FATAL_ERROR "desktop-file-validate ${_entry}: ${_valid} ${_says}")
endif()
set(_metainfo ${PREFIX}/share/metainfo/com.vantaro.ottumdash.metainfo.xml)
require_files(${_metainfo})
file(STRINGS ${_metainfo} _release REGEX "<release ")
if(NOT _release MATCHES "version=\"${VERSION}\" date=\"[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\"")
    message(FATAL_ERROR "${_metainfo} lists no release ${VERSION} with its date: ${_release}")
endif()
find_program(_appstreamcli appstreamcli)
if(_appstreamcli)
    execute_process(COMMAND ${_appstreamcli} validate --no-net ${_metainfo} RESULT_VARIABLE _valid
        OUTPUT_VARIABLE _says ERROR_VARIABLE _says)
    if(NOT _valid EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate ${_metainfo}: ${_says}")
    endif()
else()
    message(STATUS "appstreamcli is not installed: the metainfo is not validated")
endif()
# The score service: in the package's libexec folder, the one program the systemd unit starts, with its
# logrotate snippet.
set(_service ${PREFIX}/libexec/ottumdash/scoreserver)
set(_unit ${PREFIX}/lib/systemd/system/scoreserver.service)
require_files(${_service} ${_unit} ${PREFIX}/etc/logrotate.d/scoreserver)
file(STRINGS ${_unit} _start REGEX "^ExecStart=")
string(FIND "${_start}" "ExecStart=${_service} " _at)
if(NOT _at EQUAL 0)
    message(FATAL_ERROR "${_unit} starts ${_start}, not ${_service}")
endif()
execute_process(COMMAND ${_service} --version RESULT_VARIABLE _exit OUTPUT_VARIABLE _out ERROR_VARIABLE _err
    TIMEOUT 20)
if(NOT _exit EQUAL 0 OR NOT _out MATCHES "scoreserver")
    message(FATAL_ERROR "scoreserver --version gave ${_exit}: ${_out}${_err}")
endif()

foreach(_size 32 48 64 128 256)
    set(_icon ${PREFIX}/share/icons/hicolor/${_size}x${_size}/apps/ottumdash.png)
    file(READ ${_icon} _head LIMIT 8 HEX)
    if(NOT _head STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${_icon} is not a PNG")
    endif()
endforeach()

# --version and --help answer and end at once, without a display, the settings store or the level folder.
set(_home ${PREFIX}/home)
file(MAKE_DIRECTORY ${_home})
foreach(_option --version --help)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=OTTUM_REGISTRY_DIR --unset=OTTUM_LEVEL_DIR
            HOME=${_home} XDG_CONFIG_HOME=${_home}/config XDG_DATA_HOME=${_home}/data XDG_STATE_HOME=${_home}/state
            SDL_VIDEODRIVER=dummy ${_command} ${_option}
        RESULT_VARIABLE _exit OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 20)
    if(NOT _exit EQUAL 0 OR NOT _out MATCHES "Ottum ?Dash")
        message(FATAL_ERROR "ottumdash ${_option} gave ${_exit}: ${_out}${_err}")
    endif()
    file(GLOB_RECURSE _made LIST_DIRECTORIES true ${_home}/config/* ${_home}/data/* ${_home}/.config/*)
    if(_made)
        message(FATAL_ERROR "ottumdash ${_option} wrote ${_made}")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
