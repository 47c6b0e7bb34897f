# Helpers that keep each folder's CMakeLists.txt a few lines, and the checks
# that hold the layout together: link direction, sources no target builds.
#
# The layers come from FOCIMO_LAYERS in the top-level CMakeLists.txt: a list
# of entries, lowest first; an entry is one folder or several joined by "|"
# that share a level. A library may link libraries of lower levels and of its
# own folder only. cmake/CheckIncludes.cmake checks the include lines against
# the same list.

# focimo_layer_index(<folder> <out>): the level of a folder, -1 when the
# folder is no library layer.
function(focimo_layer_index folder out)
  set(index 0)
  foreach(entry IN LISTS FOCIMO_LAYERS)
    string(REPLACE "|" ";" folders "${entry}")
    if(folder IN_LIST folders)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# focimo_library(<target> [SOURCES <files>...] [DEPS <targets>...])
# A library of this folder, with the alias focimo::<target>. Without SOURCES
# it takes every .cpp, .h and .qrc of the folder that another library of the
# folder has not named in its SOURCES (declare the named one first). Link
# dependencies are written focimo::<name>, so that a misspelt one stops the
# configuration instead of becoming a linker flag.
function(focimo_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  focimo_layer_index("${folder}" level)
  if(level EQUAL -1)
    message(FATAL_ERROR "${folder} is not in FOCIMO_LAYERS; add it there first")
  endif()
  get_directory_property(claimed FOCIMO_CLAIMED_SOURCES)
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(sources ${ARG_SOURCES})
    list(APPEND claimed ${sources})
    set_directory_properties(PROPERTIES FOCIMO_CLAIMED_SOURCES "${claimed}")
  else()
    file(GLOB sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(claimed)
      list(REMOVE_ITEM sources ${claimed})
    endif()
  endif()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose Part is still to come: headers only, or nothing.
    add_library(${target} INTERFACE ${sources})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(focimo::${target} ALIAS ${target})
  set_target_properties(${target} PROPERTIES FOCIMO_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY FOCIMO_LIBRARIES ${target})
endfunction()

# Every focimo:: dependency of a library lies on a lower level or in the
# library's own folder.
function(focimo_check_link_direction)
  get_property(libraries GLOBAL PROPERTY FOCIMO_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(folder ${target} FOCIMO_FOLDER)
    focimo_layer_index("${folder}" level)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${target} LINK_LIBRARIES)
    endif()
    foreach(dep IN LISTS deps)
      if(NOT dep MATCHES "^focimo::(.+)$")
        if(dep MATCHES "^(platform_|utilities|customisation|filedialog|dialogs|diagnostics|kernelclient|registryhandler|translation|planner|calculator|lens)")
          message(FATAL_ERROR "${target} links ${dep}: write it focimo::${dep}")
        endif()
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      if(NOT TARGET ${name})
        message(FATAL_ERROR "${target} links focimo::${name}, which no folder builds")
      endif()
      get_target_property(dep_folder ${name} FOCIMO_FOLDER)
      focimo_layer_index("${dep_folder}" dep_level)
      if(NOT dep_folder STREQUAL folder AND NOT dep_level LESS level)
        message(FATAL_ERROR "${target} (${folder}) may not link ${name} (${dep_folder}): "
                            "a library links only the layers below it in FOCIMO_LAYERS")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every targets' sources of a directory tree, as absolute paths.
function(focimo_collect_sources dir out)
  set(result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    foreach(s IN LISTS sources)
      if(s MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND result ${abs})
    endforeach()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    focimo_collect_sources(${child} child_sources)
    list(APPEND result ${child_sources})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Configuration fails when a source file lies in the tree that no target
# builds: a folder left out of the build would otherwise be skipped in
# silence. Folders given in SKIP (relative) are not looked at.
function(focimo_check_unbuilt_sources)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  focimo_collect_sources(${PROJECT_SOURCE_DIR} built)
  file(GLOB top LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*)
  set(unbuilt)
  foreach(dir IN LISTS top)
    get_filename_component(name ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR name MATCHES "^\\." OR EXISTS ${dir}/CMakeCache.txt
       OR dir STREQUAL CMAKE_BINARY_DIR)
      continue()
    endif()
    file(GLOB_RECURSE files ${dir}/*.cpp ${dir}/*.h)
    foreach(f IN LISTS files)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      set(skipped FALSE)
      foreach(skip IN LISTS ARG_SKIP)
        if(rel MATCHES "^${skip}(/|$)")
          set(skipped TRUE)
        endif()
      endforeach()
      if(NOT skipped AND NOT f IN_LIST built)
        list(APPEND unbuilt ${rel})
      endif()
    endforeach()
  endforeach()
  if(unbuilt)
    list(JOIN unbuilt "\n  " text)
    message(FATAL_ERROR "Sources that no target builds:\n  ${text}\n"
                        "Add them to a target, or the folder to the build.")
  endif()
endfunction()

# focimo_add_children(): add_subdirectory for every child folder that has a
# build file. A child folder without one stops the configuration, unless it
# is named in EXCEPT (fixtures, corpora and the like).
function(focimo_add_children)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    get_filename_component(name ${child} NAME)
    if(NOT IS_DIRECTORY ${child} OR name IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(NOT EXISTS ${child}/CMakeLists.txt)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${child})
      message(FATAL_ERROR "${rel} has no CMakeLists.txt: nothing in it would be built or run")
    endif()
    add_subdirectory(${child})
  endforeach()
endfunction()
