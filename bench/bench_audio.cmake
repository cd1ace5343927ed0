# The streaming benchmark encodes its music with the sound generator's encoder.
target_sources(bench_audio PRIVATE ${CMAKE_SOURCE_DIR}/tools/soundgen/OggWriter.cpp)
