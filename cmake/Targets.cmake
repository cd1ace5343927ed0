# ottum_add_library(NAME DIR): a static library of every .cpp below DIR (an empty interface library while
# the folder holds no source yet).
function(ottum_add_library name dir)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    # The program entry lives in its own target.
    list(FILTER _sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/game/main/")
    if(_sources)
        add_library(${name} STATIC ${_sources})
    else()
        add_library(${name} INTERFACE)
    endif()
endfunction()

# ottum_link(TARGET LIB...): links PUBLIC for real libraries, INTERFACE for empty ones.
function(ottum_link target)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ${ARGN})
    else()
        target_link_libraries(${target} PUBLIC ${ARGN})
    endif()
endfunction()
