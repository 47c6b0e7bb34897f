# Makes a program's manual page from what it prints for --help, so that the
# page never says other than the program does. Run by the build:
#
#   cmake -DPROGRAM=<file> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<x.y.z>
#         [-DSEE_ALSO=<name;name...>] -DOUTPUT=<page>.1.gz -P ManPage.cmake
#
# The help is asked for in the plain C locale and without the variables that
# move the settings and logs, so that the page shows the installed defaults.
# The text is kept as the program lays it out (no filling); roff's special
# characters are escaped and every "-" is a minus, as options need.
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM NAME SUMMARY VERSION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ManPage.cmake: ${required} is not set")
  endif()
endforeach()

# A sanitized build's leak report is no help text: leaks are the tests' to
# find.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
          --unset=FOCIMO_IPC_DIR --unset=FOCIMO_SETTINGS_DIR --unset=XDG_CONFIG_HOME --unset=LANGUAGE
          LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${PROGRAM} --help
  OUTPUT_VARIABLE help
  ERROR_VARIABLE help_errors
  RESULT_VARIABLE status
  TIMEOUT 60)
# Every shipped program answers --help on standard output with 0, as Linux
# tools do; one that does not is a fault to mend, not to make a page of.
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${NAME} --help ended with \"${status}\" and printed ${help_errors}${help}")
endif()

# roff: "\" is written "\e"; a line beginning with "." or "'" would be a
# request; "-" is a hyphen unless written "\-".
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\r" "" help "${help}")
# CMake lists split on ";": kept apart while the lines are walked.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(body "")
foreach(line IN LISTS lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(line STREQUAL "")
    string(APPEND body ".sp\n")
    continue()
  endif()
  roff_escape("${line}" line)
  if(line MATCHES "^[.']")
    set(line "\\&${line}")
  endif()
  string(APPEND body "${line}\n")
endforeach()

string(TOUPPER "${NAME}" title)
roff_escape("${title}" title)
roff_escape("${NAME}" name)
roff_escape("${SUMMARY}" summary)
set(page ".\\\" Made by the build from \"${NAME} --help\": change the program's help, not this page.
.TH ${title} 1 \"\" \"focimo ${VERSION}\" \"User Commands\"
.SH NAME
${name} \\- ${summary}
.SH DESCRIPTION
.nf
${body}.fi
")
if(SEE_ALSO)
  set(refs "")
  foreach(other IN LISTS SEE_ALSO)
    roff_escape("${other}" other)
    list(APPEND refs "\\fB${other}\\fR(1)")
  endforeach()
  list(JOIN refs ",\n" refs)
  string(APPEND page ".SH SEE ALSO\n${refs}\n")
endif()

# Debian's way: compressed at the highest level, without name or time.
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND gzip -9 -n -f "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot compress ${plain}")
endif()
