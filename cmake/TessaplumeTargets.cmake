# One static library per layer; each layer may use only the layers below it.

function(tessaplume_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # GCC's flow analysis reports std::optional members as maybe uninitialized at -O3, wrongly.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# Shared precompiled header: the Qt and standard headers every layer leans on.
set(TESSAPLUME_PCH_HEADERS
    <QtCore/QtCore>
    <QtConcurrent/QtConcurrent>
    <functional>
    <memory>
    <optional>
    <vector>
)

# tessaplume_layer(NAME DIR DEPENDS ...): every .cpp under DIR belongs to the layer.
# Reruns moc's scan of `target` whenever its globbed source list changes: moc's own dependency
# file lists only the sources it saw, so a source added after the first configure would be
# compiled without its moc output.
function(tessaplume_autogen_tracks_sources target)
    get_target_property(sources ${target} SOURCES)
    string(REPLACE ";" "\n" listing "${sources}")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    set(previous "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(WRITE "${stamp}" "${listing}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()

function(tessaplume_layer name dir)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    tessaplume_warnings(${name})
    target_precompile_headers(${name} PRIVATE ${TESSAPLUME_PCH_HEADERS})
    tessaplume_autogen_tracks_sources(${name})
endfunction()
