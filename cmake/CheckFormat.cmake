# cmake -DROOT=<source tree> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
# Every C++ file of the tree (fixtures aside) is formatted as .clang-format
# says; names the files that are not. Format them with
#   clang-format -i $(git ls-files '*.cpp' '*.h')
if(NOT ROOT OR NOT CLANG_FORMAT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -DCLANG_FORMAT=<program> -P CheckFormat.cmake")
endif()
set(files)
foreach(dir platform utilities lens customisation filedialog dialogs diagnostics kernelclient registry
            translation planner calculator tests bench tools)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  list(FILTER found EXCLUDE REGEX "/tests/fixtures/")
  list(APPEND files ${found})
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${errors}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error.*$" "" name "${line}")
    list(APPEND names ${name})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n  " text)
  message(FATAL_ERROR "Not formatted as .clang-format says:\n  ${text}")
endif()
list(LENGTH files count)
message("${count} files formatted as .clang-format says")
