# Every third-party library the engine links, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile vorbisenc)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# The display asks the X server the size a full-screen window really got.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

add_library(ottum_deps INTERFACE)
add_library(ottum::deps ALIAS ottum_deps)
target_link_libraries(ottum_deps INTERFACE
    PkgConfig::SDL2 PkgConfig::X11 PkgConfig::CURL PkgConfig::VORBIS
    PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})

# The DejaVu fonts that the glyph sheets are drawn from: the folder fontconfig finds them in, else Debian's.
# This is the one place that names it; fontgen and the data build take it from here.
set(OTTUM_DEJAVU_DIR "" CACHE PATH "The folder of the DejaVu fonts (found through fontconfig when empty)")
set(OTTUM_FONT_DIR "${OTTUM_DEJAVU_DIR}")
if(NOT OTTUM_FONT_DIR)
    set(OTTUM_FONT_DIR /usr/share/fonts/truetype/dejavu)
    find_program(OTTUM_FC_MATCH fc-match)
    if(OTTUM_FC_MATCH)
        execute_process(COMMAND ${OTTUM_FC_MATCH} --format=%{file} "DejaVu Sans Condensed:bold"
            OUTPUT_VARIABLE _dejavu_file RESULT_VARIABLE _dejavu_found ERROR_QUIET)
        # fontconfig answers with another family when DejaVu is missing: take only DejaVu's own file.
        if(_dejavu_found EQUAL 0 AND _dejavu_file MATCHES "/DejaVuSansCondensed-Bold\\.ttf$")
            get_filename_component(OTTUM_FONT_DIR "${_dejavu_file}" DIRECTORY)
        endif()
    endif()
endif()
# Each file the build and the tests read, with the Debian package that holds it.
foreach(_font IN ITEMS "DejaVuSansCondensed.ttf|fonts-dejavu-extra" "DejaVuSansCondensed-Bold.ttf|fonts-dejavu-extra"
        "DejaVuSans.ttf|fonts-dejavu-core" "DejaVuSans-Bold.ttf|fonts-dejavu-core")
    string(REPLACE "|" ";" _font "${_font}")
    list(GET _font 0 _file)
    list(GET _font 1 _package)
    if(NOT EXISTS ${OTTUM_FONT_DIR}/${_file})
        message(FATAL_ERROR "${_file} is not in ${OTTUM_FONT_DIR}: install ${_package} or set OTTUM_DEJAVU_DIR")
    endif()
endforeach()
