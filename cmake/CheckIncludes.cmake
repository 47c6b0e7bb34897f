# cmake -DROOT=<source tree> -DLAYERS=<entries> -P CheckIncludes.cmake
#
# Every library folder may include headers of its own folder and of the
# folders of lower layers only. LAYERS is FOCIMO_LAYERS of the top-level
# CMakeLists.txt with "," between entries ("|" joins folders of one level).
# Every library sees the whole tree, so the compiler cannot tell; this reads
# the #include "..." lines themselves, resolves them as the compiler does
# (beside the including file first, then from the root, "../" included) and
# names each include that points to a higher or sibling layer or outside
# the libraries (tests, tools). Exits non-zero when it found one.

if(NOT ROOT OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -DLAYERS=<a,b|c,d> -P CheckIncludes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
string(REPLACE "," ";" entries "${LAYERS}")

# Level of every library folder.
set(folders)
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" level_folders "${entry}")
  foreach(folder IN LISTS level_folders)
    list(APPEND folders ${folder})
    set(level_${folder} ${index})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# The library folder a path (relative to ROOT) lies in; the deepest one wins
# (platform/vcl before platform). Empty when none.
function(folder_of rel out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" len)
    string(LENGTH "${best}" best_len)
    if(rel MATCHES "^${folder}/" AND len GREATER best_len)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(violations 0)
set(files_checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH source_rel ${ROOT} ${source})
    folder_of("${source_rel}" own)
    if(NOT own STREQUAL folder)
      continue() # a deeper library folder checks it
    endif()
    math(EXPR files_checked "${files_checked} + 1")
    get_filename_component(source_dir ${source} DIRECTORY)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(EXISTS ${source_dir}/${included})
        get_filename_component(target ${source_dir}/${included} ABSOLUTE)
      else()
        get_filename_component(target ${ROOT}/${included} ABSOLUTE)
      endif()
      file(RELATIVE_PATH target_rel ${ROOT} ${target})
      if(target_rel MATCHES "^\\.\\./")
        continue() # outside the tree: a system or generated header
      endif()
      folder_of("${target_rel}" used)
      if(used STREQUAL own)
        continue()
      endif()
      if(used STREQUAL "")
        set(why "which is no library layer")
      elseif(level_${used} LESS level_${own})
        continue()
      else()
        set(why "a layer ${own} may not use")
      endif()
      message("${source_rel} includes ${target_rel}, ${why}")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer order (FOCIMO_LAYERS)")
endif()
message("${files_checked} files checked: every include follows the layer order")
