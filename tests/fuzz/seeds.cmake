# Every fuzz target, built as an ordinary function of one test program, runs over its seeds in the plain
# test build (with the compiler and sanitizers of that build), so that a harness that reaches nothing fails
# here and not only in a fuzzing run nobody watches. Each target's entry gets a name of its own.
set(_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(_fuzz_targets)
foreach(_name xml_parser archive layout png jpeg_mask ogg level theme)
    set_source_files_properties(${_fuzz_dir}/fuzz_${_name}.cpp PROPERTIES
        COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=fuzz_${_name})
    list(APPEND _fuzz_targets ${_fuzz_dir}/fuzz_${_name}.cpp)
endforeach()
add_executable(fuzz_seed_tests ${_fuzz_dir}/FuzzSeedTest.cpp ${_fuzz_dir}/FuzzSeeds.cpp ${_fuzz_targets}
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/graphics/ImageFixtures.cpp ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioFixtures.cpp)
target_include_directories(fuzz_seed_tests PRIVATE ${_fuzz_dir} ${CMAKE_CURRENT_SOURCE_DIR}/engine/graphics
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio ${CMAKE_CURRENT_SOURCE_DIR}/engine/io)
target_link_libraries(fuzz_seed_tests PRIVATE test_support)
target_compile_definitions(fuzz_seed_tests PRIVATE OTTUM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(fuzz_seed_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
