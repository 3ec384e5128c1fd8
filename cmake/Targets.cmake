# One static library per layer; each layer may use only the layers below it.

function(tessaplume_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    # GCC's flow analysis reports std::optional members as maybe uninitialized at -O3, wrongly.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# tessaplume_executable(TARGET): what every executable of the project gets; in a sanitizer build,
# the start of the leak check (cmake/LeakCheckStartup.cpp).
function(tessaplume_executable target)
    if(TESSAPLUME_SANITIZE)
        set(startup "${PROJECT_SOURCE_DIR}/cmake/LeakCheckStartup.cpp")
        set_source_files_properties("${startup}" TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        target_sources(${target} PRIVATE "${startup}")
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

# tessaplume_shared_pch(TARGET GROUP HEADERS...): the first target of GROUP builds the precompiled
# header, the others use its file. The layers' (and the test suites') flags differ only in Qt's
# module macros and the export macro, which the header never reads, so one build serves them all;
# were one it read to differ, -Winvalid-pch with -Werror would stop the build.
function(tessaplume_shared_pch target group)
    get_property(donor GLOBAL PROPERTY ${group})
    if(donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY ${group} ${target})
    endif()
endfunction()

# Unity batches: the sources of one folder are compiled together, a few per translation unit, so
# that the Qt and project headers they share are parsed and their inline code generated once per
# batch instead of once per file. A batch includes its sources by paths relative to an include
# folder, so its text (and the compiler cache's key) is the same in every clone.
# On by default; -DTESSAPLUME_UNITY_BUILD=OFF compiles every source on its own (to check that
# each includes what it uses, or to find which of a batch's sources a compiler message is about).
option(TESSAPLUME_UNITY_BUILD "Compile the sources of a folder in batches" ON)
set(TESSAPLUME_UNITY_BATCH_SIZE 16 CACHE STRING "Most sources in one unity batch")

# The names a source defines at file scope without a class qualifier (helpers in anonymous
# namespaces, types, constants, aliases) and the macros it defines: two sources that share one
# such name go to different batches. Functions with external linkage outside an anonymous
# namespace are listed apart: two sources' overloads of one name (a `rawName` per enum) live
# side by side, but such a name beside another source's local helper could take its calls.
# Reads only lines that start in column 0, as the formatter leaves file-scope declarations, and
# an anonymous namespace ends at its "} // namespace".
function(tessaplume_file_scope_names source out_names out_externals out_macros)
    file(STRINGS "${source}" lines REGEX "^[A-Za-z#}]")
    set(names "")
    set(externals "")
    set(macros "")
    set(anonymous OFF)
    set(identifier "[A-Za-z_][A-Za-z0-9_]*")
    foreach(line IN LISTS lines)
        if(line MATCHES "^namespace[ \t]*{")
            set(anonymous ON)
            continue()
        elseif(line MATCHES "^}[ \t]*// namespace$")
            set(anonymous OFF)
            continue()
        endif()
        # A template's own line declares what follows its parameter list.
        string(REGEX REPLACE "^template[ \t]*<[^>]*>[ \t]*" "" line "${line}")
        if(line MATCHES "^#[ \t]*define[ \t]+(${identifier})")
            list(APPEND macros ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(namespace|template|return|typedef|friend)[^A-Za-z0-9_]")
        elseif(line MATCHES "^(struct|class|union|enum|enum class|enum struct)[ \t]+(${identifier})")
            list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^using[ \t]+(${identifier})[ \t]*=")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using[ \t]+[A-Za-z0-9_:]*::(${identifier})[ \t]*;")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^[A-Za-z_][^(=;]*[ \t*&](${identifier})[ \t]*([(=[{])"
               AND NOT CMAKE_MATCH_1 STREQUAL "operator")
            set(name ${CMAKE_MATCH_1})
            set(opening ${CMAKE_MATCH_2})
            if(opening STREQUAL "(" AND NOT anonymous
               AND NOT line MATCHES "^(static|const|constexpr|constinit|thread_local)[ \t]")
                list(APPEND externals ${name})
            else()
                list(APPEND names ${name})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES externals)
    list(REMOVE_DUPLICATES macros)
    set(${out_names} "${names}" PARENT_SCOPE)
    set(${out_externals} "${externals}" PARENT_SCOPE)
    set(${out_macros} "${macros}" PARENT_SCOPE)
endfunction()

# tessaplume_unity_build(TARGET BASE): replaces the target's .cpp sources by batches of at most
# TESSAPLUME_UNITY_BATCH_SIZE sources of one area (the first two folders of its path under BASE,
# an include folder of the target: Features/Deck holds Deck's view models and views). Sources
# that carry their own compile properties or include their moc output stay alone; so does an
# area's only source. Layers call it deferred, at the end of their folder's CMakeLists, so that
# properties set after the target was made are seen. Editing a source recompiles its batch;
# adding one reshuffles only its area's batches.
function(tessaplume_unity_build target base)
    if(NOT TESSAPLUME_UNITY_BUILD OR TESSAPLUME_UNITY_BATCH_SIZE LESS 2)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)
    set(unity_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
    set(batch_files "")
    set(folders "")
    set(batched_sources "")
    set(batched_slugs "")
    set(batched_paths "")
    foreach(source IN LISTS sources)
        set(alone OFF)
        foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
                         SKIP_PRECOMPILE_HEADERS SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(value "${source}" ${property})
            if(value)
                set(alone ON)
            endif()
        endforeach()
        file(STRINGS "${source}" moc_includes
            REGEX "^#include [\"<](moc_)?[A-Za-z0-9_]+\\.(moc|cpp)[\">]")
        if(alone OR moc_includes)
            continue()
        endif()
        file(RELATIVE_PATH relative "${base}" "${source}")
        get_filename_component(folder "${relative}" DIRECTORY)
        string(REGEX MATCH "^[^/]+(/[^/]+)?" area "${folder}")
        # A using-directive of a namespace of ours reaches the sources batched after it, whose own
        # helpers could then clash with the names it brings: only sources that import the same
        # namespaces share a batch.
        file(STRINGS "${source}" directives REGEX "^using namespace")
        list(FILTER directives EXCLUDE REGEX "(_literals|Literals);?$")
        list(TRANSFORM directives REPLACE "^using namespace[ \t]+([A-Za-z0-9_:]+).*" "\\1")
        list(SORT directives)
        list(REMOVE_DUPLICATES directives)
        string(REPLACE ";" "_" imports "${directives}")
        string(MAKE_C_IDENTIFIER "${area}${imports}" slug)
        if(NOT slug IN_LIST folders)
            list(APPEND folders ${slug})
            set(batches_${slug} 0)
            set(count_${slug} 0)
        endif()
        math(EXPR count_${slug} "${count_${slug}} + 1")
        list(APPEND batched_sources "${source}")
        list(APPEND batched_slugs ${slug})
        list(APPEND batched_paths "${relative}")
    endforeach()
    # An area's batches share its sources evenly (nine sources: five and four, not eight and one
    # compiled on its own).
    foreach(slug IN LISTS folders)
        math(EXPR room_${slug} "(${count_${slug}} + ${TESSAPLUME_UNITY_BATCH_SIZE} - 1) / ${TESSAPLUME_UNITY_BATCH_SIZE}")
        math(EXPR room_${slug} "(${count_${slug}} + ${room_${slug}} - 1) / ${room_${slug}}")
    endforeach()
    foreach(source slug relative IN ZIP_LISTS batched_sources batched_slugs batched_paths)
        tessaplume_file_scope_names("${source}" names externals macros)
        # First batch of the area with room and no shared name, else a new one.
        set(chosen "")
        math(EXPR last "${batches_${slug}} - 1")
        if(last GREATER_EQUAL 0)
            foreach(index RANGE ${last})
                set(batch "${slug}_${index}")
                list(LENGTH members_${batch} size)
                if(size GREATER_EQUAL room_${slug})
                    continue()
                endif()
                set(clash OFF)
                foreach(name IN LISTS names macros)
                    if(name IN_LIST names_${batch} OR name IN_LIST externals_${batch})
                        set(clash ON)
                        break()
                    endif()
                endforeach()
                foreach(name IN LISTS externals)
                    if(name IN_LIST names_${batch})
                        set(clash ON)
                        break()
                    endif()
                endforeach()
                if(NOT clash)
                    set(chosen ${batch})
                    break()
                endif()
            endforeach()
        endif()
        if(NOT chosen)
            set(chosen "${slug}_${batches_${slug}}")
            math(EXPR batches_${slug} "${batches_${slug}} + 1")
            set(members_${chosen} "")
            set(names_${chosen} "")
            set(externals_${chosen} "")
            string(CONCAT text_${chosen} "// Generated by CMake: one unity batch of ${target}. A "
                "clash between two sources' file-scope\n// names: rename one, or rerun CMake to "
                "batch them apart.\n")
        endif()
        list(APPEND members_${chosen} "${source}")
        list(APPEND names_${chosen} ${names} ${macros})
        list(APPEND externals_${chosen} ${externals})
        string(APPEND text_${chosen} "#include \"${relative}\"\n")
        # A source's macros end with it.
        foreach(macro IN LISTS macros)
            string(APPEND text_${chosen} "#undef ${macro}\n")
        endforeach()
    endforeach()
    foreach(slug IN LISTS folders)
        math(EXPR last "${batches_${slug}} - 1")
        foreach(index RANGE ${last})
            set(batch "${slug}_${index}")
            list(LENGTH members_${batch} size)
            if(size LESS 2)
                continue()
            endif()
            set(batch_file "${unity_dir}/${batch}.cpp")
            file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${text_${batch}}" @ONLY)
            set_source_files_properties(${members_${batch}} PROPERTIES HEADER_FILE_ONLY ON)
            list(APPEND batch_files "${batch_file}")
        endforeach()
    endforeach()
    if(batch_files)
        set_source_files_properties(${batch_files} PROPERTIES SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE ${batch_files})
    endif()
endfunction()

# tessaplume_layer(NAME DIR DEPENDS ... EXCLUDE ...): every .cpp under DIR belongs to the layer,
# but those listed (paths under the current source folder) after EXCLUDE.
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
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(TRANSFORM ARG_EXCLUDE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    tessaplume_warnings(${name})
    tessaplume_shared_pch(${name} TESSAPLUME_LAYER_PCH ${TESSAPLUME_PCH_HEADERS})
    tessaplume_autogen_tracks_sources(${name})
    # A deferred call reads its arguments' variables when it runs: pass them as literals.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tessaplume_unity_build [[${name}]]
        [[${PROJECT_SOURCE_DIR}/src]])")
endfunction()
