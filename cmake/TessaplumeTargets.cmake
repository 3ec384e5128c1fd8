# One static library per layer; each layer may use only the layers below it.

function(tessaplume_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
endfunction()
