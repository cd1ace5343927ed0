# The installed game: the program with its archive and splash files in one folder (it finds them beside its
# own path, through any link to it), the command `ottumdash`, and a desktop entry with its icons.
include(GNUInstallDirs)

set(OTTUM_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/ottumdash)
install(TARGETS ottum_game RUNTIME DESTINATION ${OTTUM_INSTALL_FOLDER})
install(FILES ${CMAKE_BINARY_DIR}/bin/OttumDash.tva DESTINATION ${OTTUM_INSTALL_FOLDER})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/splash DESTINATION ${OTTUM_INSTALL_FOLDER})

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
install(DIRECTORY ${_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The command and the desktop entry name the prefix given at install time (cmake --install --prefix).
file(RELATIVE_PATH _program_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${OTTUM_INSTALL_FOLDER}/OttumDash)
install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(REMOVE \"\${_bin}/ottumdash\")
    file(CREATE_LINK \"${_program_from_bin}\" \"\${_bin}/ottumdash\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/ottumdash\")
    set(OTTUM_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ottumdash\")
    configure_file(\"${CMAKE_SOURCE_DIR}/data/desktop/ottumdash.desktop.in\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/ottumdash.desktop\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/ottumdash.desktop\")
")
