# cmake -DROOT=<source tree> -DWORK=<scratch folder> -P CheckConfigureRefuses.cmake
#
# The configuration stops on what would break the layout in silence. On a
# copy of the tree, each case below is made and the configuration must fail
# with its message:
#   - a source file that no target builds,
#   - a folder of tests/ without a CMakeLists.txt,
#   - a library linking a higher layer,
#   - a misspelt focimo:: dependency.
if(NOT ROOT OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -DWORK=<dir> -P CheckConfigureRefuses.cmake")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/tree)
file(GLOB top LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(entry IN LISTS top)
  if(entry MATCHES "^(\\.git|build.*)$" OR EXISTS ${ROOT}/${entry}/CMakeCache.txt)
    continue()
  endif()
  file(COPY ${ROOT}/${entry} DESTINATION ${copy})
endforeach()

function(expect_refusal case)
  set(build ${WORK}/build-${case})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${build} -G Ninja -DFOCIMO_BUILD_BENCH=OFF
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "${case}: the configuration went through")
  endif()
  foreach(expected IN LISTS ARGN)
    string(FIND "${out}${err}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${case}: failed without saying \"${expected}\":\n${err}")
    endif()
  endforeach()
  message("${case}: refused as it should be")
  file(REMOVE_RECURSE ${build})
endfunction()

# A library takes the files of its own folder, not of folders below it.
file(MAKE_DIRECTORY ${copy}/platform/ipc/inner ${copy}/extras)
file(WRITE ${copy}/platform/ipc/inner/Nested.h "#pragma once\n")
file(WRITE ${copy}/extras/Extra.cpp "int extra() { return 1; }\n")
expect_refusal(unbuilt_source "Sources that no target builds" "extras/Extra.cpp" "platform/ipc/inner/Nested.h")
file(REMOVE_RECURSE ${copy}/platform/ipc/inner ${copy}/extras)

file(MAKE_DIRECTORY ${copy}/tests/forgotten)
file(WRITE ${copy}/tests/forgotten/ForgottenTest.cpp "\n")
expect_refusal(test_folder_without_build_file "tests/forgotten has no CMakeLists.txt")
file(REMOVE_RECURSE ${copy}/tests/forgotten)

file(READ ${copy}/utilities/CMakeLists.txt original)
file(APPEND ${copy}/utilities/CMakeLists.txt "target_link_libraries(utilities PUBLIC focimo::customisation)\n")
expect_refusal(upward_link "utilities (utilities) may not link customisation (customisation)")
file(WRITE ${copy}/utilities/CMakeLists.txt "${original}")

file(READ ${copy}/customisation/CMakeLists.txt original)
string(REPLACE "focimo::utilities_widgets" "focimo::utility_widgets" misspelt "${original}")
file(WRITE ${copy}/customisation/CMakeLists.txt "${misspelt}")
expect_refusal(misspelt_dependency "customisation links focimo::utility_widgets, which no folder builds")
file(WRITE ${copy}/customisation/CMakeLists.txt "${original}")

file(REMOVE_RECURSE ${WORK})
