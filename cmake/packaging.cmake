# Packaging: the licence, the changelog and the man pages as a Debian system
# keeps them, and "cpack -G DEB", which packs the runtime part as the package
# morvane and the development part (cmake/door_kit.cmake) as morvane-dev.
#
# Each package carries the licence as its copyright file and the changelog
# in /usr/share/doc/<package>/; man pages and the changelog are compressed
# (gzip -9n: the same bytes on every build) where gzip is there.

find_program(MORVANE_GZIP gzip)

# `source` (in the tree) compressed into `output` (in the build tree).
function(morvane_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${MORVANE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
endfunction()

# The man pages of the programs, in share/man/man1/: of the runtime part,
# or of the part COMPONENT names.
function(morvane_install_man_pages)
  cmake_parse_arguments(PARSE_ARGV 0 MAN "" COMPONENT "")
  if(NOT MAN_COMPONENT)
    set(MAN_COMPONENT runtime)
  endif()
  set(pages)
  foreach(page ${MAN_UNPARSED_ARGUMENTS})
    get_filename_component(name ${page} NAME)
    if(MORVANE_GZIP)
      morvane_gzip(${page} ${CMAKE_BINARY_DIR}/man/${name}.gz)
      list(APPEND pages ${CMAKE_BINARY_DIR}/man/${name}.gz)
    else()
      list(APPEND pages ${PROJECT_SOURCE_DIR}/${page})
    endif()
  endforeach()
  if(MORVANE_GZIP)
    add_custom_target(morvane_man_pages_${MAN_COMPONENT} ALL DEPENDS ${pages})
  endif()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${MAN_COMPONENT})
endfunction()

# The licence as the copyright file and the changelog, in `folder`.
function(morvane_install_documents component folder)
  install(FILES LICENSE DESTINATION ${folder} RENAME copyright COMPONENT ${component})
  if(MORVANE_GZIP)
    install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${folder}
            COMPONENT ${component})
  else()
    install(FILES CHANGELOG.md DESTINATION ${folder} RENAME changelog COMPONENT ${component})
  endif()
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)
if(MORVANE_GZIP)
  morvane_gzip(CHANGELOG.md ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_target(morvane_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
endif()
morvane_install_documents(runtime ${CMAKE_INSTALL_DATADIR}/doc/morvane)
morvane_install_documents(development ${MORVANE_DEV_DOCDIR})

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_archives.cmake)
set(CPACK_PACKAGE_VERSION ${MORVANE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Morvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME morvane)
# Each package's description: its summary line, then the rest.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Door toolkit for PCBoard boards: the busy door, the in-use flag utility, the board adapter
The programs kravmsgs, kravchek, morvane-dropfile, morvane-demo and
morvane-watch, their man pages, the sample boards and the board recipes.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME morvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "morvane (= ${MORVANE_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Door toolkit for PCBoard boards: headers, libraries and testing kit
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
