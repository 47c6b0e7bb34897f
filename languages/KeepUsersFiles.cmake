# Runs as the installation's step before the language files are installed.
# Earlier versions saved a user's translations into $XDG_DATA_HOME/focimo,
# and an installation into ~/.local writes its language files into that very
# folder: installed over, a user's german.ldb would be lost before the
# program could copy it away. So, where the installation's share folder is
# the installing user's data folder and the user's own folder
# ($XDG_DATA_HOME/focimo/user) is not there yet, the files of the former
# folder that are not shipped ones (by name and content, as the program
# tells them: translation/ShippedLanguages.h) are copied into a new user's
# folder first, which appears whole or not at all. Nothing is removed.
#
# Set before it runs: FOCIMO_SHIPPED_LANGUAGES (the shipped files),
# FOCIMO_DATADIR (share, relative to the prefix).
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return() # a staging root, as a package build has: nobody's data
endif()
set(data "$ENV{XDG_DATA_HOME}")
if(data STREQUAL "")
  set(data "$ENV{HOME}/.local/share")
endif()
get_filename_component(data "${data}" REALPATH)
get_filename_component(target "${CMAKE_INSTALL_PREFIX}/${FOCIMO_DATADIR}" REALPATH)
set(former "${data}/focimo")
set(user "${former}/user")
if(NOT target STREQUAL data OR EXISTS "${user}" OR IS_SYMLINK "${user}" OR NOT IS_DIRECTORY "${former}")
  return()
endif()

set(shipped)
foreach(file IN LISTS FOCIMO_SHIPPED_LANGUAGES)
  file(SHA256 "${file}" hash)
  get_filename_component(name "${file}" NAME)
  string(TOLOWER "${name}" name)
  list(APPEND shipped "${name}:${hash}")
endforeach()

file(GLOB found LIST_DIRECTORIES false "${former}/Languages/*")
set(copies)
foreach(file IN LISTS found "${former}/language.ldb")
  get_filename_component(name "${file}" NAME)
  string(TOLOWER "${name}" lower)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}" OR NOT lower MATCHES "\\.ldb$")
    continue()
  endif()
  file(SHA256 "${file}" hash)
  list(FIND shipped "${lower}:${hash}" at)
  if(NOT at EQUAL -1)
    continue()
  endif()
  list(APPEND copies "${file}")
endforeach()
if(NOT copies)
  return()
endif()

string(RANDOM LENGTH 8 suffix)
set(building "${former}/user.migrating-install-${suffix}")
file(MAKE_DIRECTORY "${building}/Languages")
foreach(file IN LISTS copies)
  get_filename_component(name "${file}" NAME)
  if(file STREQUAL "${former}/language.ldb")
    file(COPY_FILE "${file}" "${building}/${name}")
  else()
    file(COPY_FILE "${file}" "${building}/Languages/${name}")
  endif()
endforeach()
# Never over a folder with files in it (rename refuses one).
file(RENAME "${building}" "${user}" RESULT renamed)
if(NOT renamed EQUAL 0)
  file(REMOVE_RECURSE "${building}")
  message(WARNING "The language files you saved in ${former} could not be kept in ${user}: ${renamed}")
  return()
endif()
message(STATUS "Kept your language files of ${former} in ${user}")
