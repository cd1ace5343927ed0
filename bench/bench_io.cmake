# The peers bench_io measures against: expat and pugixml for XML, libcrypto's MD5 for the digest.
pkg_check_modules(BENCH_IO_PEERS REQUIRED IMPORTED_TARGET expat pugixml libcrypto)
target_link_libraries(${_name} PRIVATE PkgConfig::BENCH_IO_PEERS)
