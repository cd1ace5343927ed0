# The installed game (component game), laid out as a distribution lays out a package: the command
# `ottumdash` in bin/, a link to the program in libexec/ottumdash/ (it keeps its own name, which names its
# log), its archive and splash files in share/ottumdash/ (the program looks there when they are not beside
# it), the documents with the fonts' licence in share/doc/ottumdash/, and a desktop entry, its AppStream
# metainfo and its icons where the desktop looks for them. The score service, its files and its page are the
# component scoreserver (tools/scoreserver), so that a player's install puts only the game.
include(GNUInstallDirs)

option(OTTUM_INSTALL_STRIP "Strip the program when installing it" ON)

set(OTTUM_DATA_FOLDER ${CMAKE_INSTALL_DATADIR}/ottumdash)
set(OTTUM_DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/ottumdash)
set(OTTUM_PROGRAM_FOLDER ${CMAKE_INSTALL_LIBEXECDIR}/ottumdash)
install(TARGETS ottum_game RUNTIME DESTINATION ${OTTUM_PROGRAM_FOLDER} COMPONENT game)
set(_program "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OTTUM_PROGRAM_FOLDER}/$<TARGET_FILE_NAME:ottum_game>")
if(OTTUM_INSTALL_STRIP AND CMAKE_STRIP)
    # Only the static symbol table and the debugging sections go: the exported symbols that name the
    # crash report's call stack stay.
    install(CODE "
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"${_program}\" RESULT_VARIABLE _strip)
        if(NOT _strip EQUAL 0)
            message(FATAL_ERROR \"strip failed on ${_program}\")
        endif()
    " COMPONENT game)
endif()
# The one command on the PATH, by its lower-case name.
file(RELATIVE_PATH _link_folder /${CMAKE_INSTALL_BINDIR} /${OTTUM_PROGRAM_FOLDER})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ottumdash\")
    file(CREATE_LINK ${_link_folder}/$<TARGET_FILE_NAME:ottum_game> \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ottumdash\" SYMBOLIC)
" COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/bin/OttumDash.tva DESTINATION ${OTTUM_DATA_FOLDER} COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/splash DESTINATION ${OTTUM_DATA_FOLDER} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/data/licenses/NOTICE.txt
    ${CMAKE_SOURCE_DIR}/data/licenses/DejaVu-fonts.txt DESTINATION ${OTTUM_DOC_FOLDER} COMPONENT game)
# The README's links lead to these pages beside it, the score service's among them. The service's own
# component carries its page too, at the top of the folder beside the service's drop-in, so that either
# component installed alone keeps every link it has.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs DESTINATION ${OTTUM_DOC_FOLDER} COMPONENT game FILES_MATCHING PATTERN "*.md")
install(FILES ${CMAKE_SOURCE_DIR}/docs/score-service.md DESTINATION ${OTTUM_DOC_FOLDER} COMPONENT scoreserver)

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/ottumdash.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT game)
# The metainfo names this build's version as its release.
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/com.vantaro.ottumdash.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/desktop/com.vantaro.ottumdash.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/com.vantaro.ottumdash.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# The icons are drawn by the same code as the window's icon.
set(_icons ${CMAKE_BINARY_DIR}/icons)
set(_icon_sizes 32 48 64 128 256)
set(_icon_files)
foreach(_size IN LISTS _icon_sizes)
    list(APPEND _icon_files ${_icons}/${_size}x${_size}/apps/ottumdash.png)
endforeach()
add_custom_command(OUTPUT ${_icon_files}
    COMMAND icongen ${_icons} ottumdash ${_icon_sizes}
    DEPENDS icongen
    COMMENT "Drawing the desktop icons"
    VERBATIM)
add_custom_target(ottum_icons ALL DEPENDS ${_icon_files})
install(DIRECTORY ${_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT game)
