# bench_start starts the shipped program beside it and counts the headless Game's frames over the archive.
add_dependencies(${_name} ottum_game ottum_data ottum_splash)
