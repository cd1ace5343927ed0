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
