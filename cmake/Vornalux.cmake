# vornalux_export_folders(TARGET folder...): the folders (paths from the repository root) that
# TARGET, and the code using it, include from. Each becomes a link in a folder of the target's own
# in the build tree, so that a library sees the folders of what it links and nothing else: a layer
# that includes "gui/..." without linking the editor does not compile.
function(vornalux_export_folders target)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# vornalux_library(NAME DIRS dir... DEPS lib... EXCLUDE file... [EXPORTS folder...]): a static
# library of the .cpp files in the dirs. It exports its top folder (the layer, or the client such
# as host/ or tools/), or the EXPORTS folders instead.
function(vornalux_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE;EXPORTS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources})
    if(NOT ARG_EXPORTS)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        string(REGEX REPLACE "/.*" "" ARG_EXPORTS ${folder})
    endif()
    vornalux_export_folders(${name} ${ARG_EXPORTS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
