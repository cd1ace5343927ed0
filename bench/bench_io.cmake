# The peers bench_io measures against: expat and pugixml for XML, libcrypto's MD5 for the digest.
pkg_check_modules(BENCH_IO_PEERS REQUIRED IMPORTED_TARGET expat pugixml libcrypto)
target_link_libraries(${_name} PRIVATE PkgConfig::BENCH_IO_PEERS)
# The shipped layouts and levels are read from the source tree.
target_compile_definitions(${_name} PRIVATE OTTUM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
