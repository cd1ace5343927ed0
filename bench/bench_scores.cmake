# The score service runs inside the benchmark program.
target_link_libraries(${_name} PRIVATE scoreserver_core)
