# Packaging: the licence, the changelog and the man pages as a Debian system
# keeps them, and "cpack -G DEB", which packs the runtime part as the package
# morvane and the development part (cmake/door_kit.cmake) as morvane-dev.
#
# Each package carries the licence as its copyright file and the changelog
# in /usr/share/doc/<package>/, in Debian's format, made from CHANGELOG.md
# at build time (cmake/debian_changelog.cmake); man pages and the changelog
# are compressed (gzip -9n: the same bytes on every build) where gzip is
# there.

find_program(MORVANE_GZIP gzip)

# The packages' maintainer, who also signs the changelog's entries: whoever
# publishes packages sets it (-DMORVANE_MAINTAINER="Name <address>"). By
# default it is the one Debian's packaging tools take, DEBFULLNAME and
# DEBEMAIL, where those are set when the tree is first configured, else a
# placeholder in the domain kept for examples, for a package built and
# installed on one's own machines.
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer "Morvane developers <morvane@example.org>")
endif()
set(MORVANE_MAINTAINER "${maintainer}" CACHE STRING
    "The packages' maintainer, \"Name <address>\"")

# `source` (in the tree) compressed into `output` (in the build tree).
function(morvane_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${MORVANE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
endfunction()

# The man pages of `component`, each in share/man/man<section>/ by its
# name's last part (kravmsgs.1 in man1/).
function(morvane_install_man_pages component)
  set(built)
  foreach(page ${ARGN})
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE "^.*\\." "" section ${name})
    set(file ${PROJECT_SOURCE_DIR}/${page})
    if(MORVANE_GZIP)
      morvane_gzip(${page} ${CMAKE_BINARY_DIR}/man/${name}.gz)
      set(file ${CMAKE_BINARY_DIR}/man/${name}.gz)
      list(APPEND built ${file})
    endif()
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
  if(built)
    add_custom_target(morvane_man_pages_${component} ALL DEPENDS ${built})
  endif()
endfunction()

# The licence as the copyright file and the changelog, in `folder`.
function(morvane_install_documents component folder)
  install(FILES LICENSE DESTINATION ${folder} RENAME copyright COMPONENT ${component})
  install(FILES ${MORVANE_CHANGELOG} DESTINATION ${folder} COMPONENT ${component})
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
# Written only when the setting changes, so that a new maintainer makes the
# changelog anew.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/maintainer CONTENT "${MORVANE_MAINTAINER}\n")
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           -DOUTPUT=${changelog} -DPACKAGE=morvane
                           "-DMAINTAINER=${MORVANE_MAINTAINER}"
                           -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                           -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/doc/maintainer
                           ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake VERBATIM)
set(MORVANE_CHANGELOG ${changelog})
if(MORVANE_GZIP)
  add_custom_command(OUTPUT ${changelog}.gz
                     COMMAND ${MORVANE_GZIP} -9nc ${changelog} > ${changelog}.gz
                     DEPENDS ${changelog} VERBATIM)
  set(MORVANE_CHANGELOG ${changelog}.gz)
endif()
add_custom_target(morvane_changelog ALL DEPENDS ${MORVANE_CHANGELOG})
morvane_install_documents(runtime ${CMAKE_INSTALL_DATADIR}/doc/morvane)

# lintian takes a program linked whole (-static-pie: a position-independent
# program that names no shared library) for a shared library that names
# none of those it needs; the package says so for the three.
if(MORVANE_WHOLE_PROGRAMS)
  set(overrides "# Linked whole (-static-pie): programs that need no shared library.\n")
  foreach(program kravchek kravmsgs morvane-demo)
    string(APPEND overrides "morvane: shared-library-lacks-prerequisites [usr/bin/${program}]\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/lintian/morvane "${overrides}")
  install(FILES ${CMAKE_BINARY_DIR}/lintian/morvane
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT runtime)
endif()
morvane_install_documents(development ${MORVANE_DEV_DOCDIR})

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_archives.cmake)
set(CPACK_PACKAGE_VERSION ${MORVANE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME morvane)
# Each package's description: its synopsis (at most 80 characters), then
# the rest.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "busy door, flag utility and board adapter for PCBoard bulletin boards
Morvane is a toolkit for writing doors for PCBoard bulletin boards of
several nodes on Linux. This package holds its programs: kravmsgs, the busy
door; kravchek, the in-use flag utility for the board's batch files;
morvane-dropfile, which makes a Morvane door's files from a DOOR32.SYS or
DOOR.SYS; morvane-demo, the example door; and morvane-watch, a node's
sysop console from any terminal. With them come their man pages, the sample
boards, the batch file and the board recipes.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME morvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "morvane (= ${MORVANE_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "door toolkit for PCBoard bulletin boards: headers, libraries, testing kit
The Morvane toolkit as a library for writing doors of one's own: its
headers, static libraries, CMake package and pkg-config files, the testing
kit that runs a door's whole session on fakes, the guide and a door
template.")
# The libraries the programs need, as dpkg-shlibdeps finds them, where it is installed.
find_program(MORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
