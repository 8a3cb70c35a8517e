# Removes what the last 'cmake --install' of this build tree put down, as its
# install_manifest.txt lists it (with DESTDIR set, under it, as the install was), and then the
# demo's own folders, FOLDERS (relative to the prefix), where they are left empty; the shared ones
# (bin, the manual's and the icon theme's) stay. Files the list names that are gone already are
# passed over; the list itself stays. Run by the uninstall target:
#   cmake -DMANIFEST=FILE -DFOLDERS="share/demo/data|share/demo|share/doc/demo" -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST}: no such file; nothing was installed from this build tree")
endif()
file(STRINGS "${MANIFEST}" files)
set(removed 0)
foreach(file ${files})
  # The prefix the install had, from the program's place in it.
  if(file MATCHES "^(.*)/bin/demo$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")
if(DEFINED prefix)
  foreach(folder ${FOLDERS})
    set(folder "$ENV{DESTDIR}${prefix}/${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
endif()
message(STATUS "Removed ${removed} files that ${MANIFEST} lists")
