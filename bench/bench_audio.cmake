# The streaming benchmark encodes its music with the tools' encoder.
target_link_libraries(bench_audio PRIVATE ottum_media)
