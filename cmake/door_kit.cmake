# The toolkit as a library for door authors: what its targets carry to a door
# that links them, the names a door's project uses, and what is installed for
# it (the "development" part): the libraries, the door author's headers under
# include/morvane/, the CMake package and the pkg-config files, the guide and
# the door template.
#
# A door's CMakeLists.txt needs nothing else:
#   find_package(Morvane 3.6 REQUIRED)
#   target_link_libraries(door PRIVATE Morvane::toolkit)
# and its tests link Morvane::testing. A project that takes this tree in with
# add_subdirectory() uses the same names.

include(CMakePackageConfigHelpers)

# The release, as every program reports it (morvane/platform/version.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/morvane/platform/version.h MORVANE_VERSION_LINE
     REGEX "kMorvaneVersion = ")
string(REGEX MATCH "\"([^\"]+)\"" MORVANE_VERSION_QUOTED "${MORVANE_VERSION_LINE}")
set(MORVANE_VERSION ${CMAKE_MATCH_1})

set(MORVANE_DEV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/morvane-dev)

# The libraries of the toolkit and of the testing kit, each under the name a
# door uses (Morvane::<name>), carrying the C++ standard its headers need and,
# once installed, the include folder above morvane/.
set(MORVANE_KIT_LIBRARIES morvane_platform morvane_prim morvane_toolkit morvane_tools
                          morvane_testing)
foreach(library ${MORVANE_KIT_LIBRARIES})
  string(REPLACE "morvane_" "" name ${library})
  set_target_properties(${library} PROPERTIES EXPORT_NAME ${name})
  add_library(Morvane::${name} ALIAS ${library})
  target_compile_features(${library} PUBLIC cxx_std_20)
  target_include_directories(${library} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS ${MORVANE_KIT_LIBRARIES} EXPORT MorvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

# The door author's headers: the session record, the routines a door calls,
# the door's main() on Linux, the interfaces of the PC's services they name,
# and the testing kit with the board writer its boards are written by. The
# Linux bindings and the toolkit's inner helpers stay in the tree. Each is
# installed under include/ at its path in the tree, so the include that
# names it is the same in the tree and installed; morvane/door.h holds
# everything an ordinary door includes.
set(MORVANE_PUBLIC_HEADERS
    morvane/door.h
    morvane/platform/bytes.h
    morvane/platform/clock.h
    morvane/platform/console/console.h
    morvane/platform/event_wait.h
    morvane/platform/failure.h
    morvane/platform/files/files.h
    morvane/platform/keyboard/keyboard.h
    morvane/platform/lines/line.h
    morvane/platform/machine.h
    morvane/platform/process/process.h
    morvane/platform/shared_flag.h
    morvane/platform/process/shell.h
    morvane/platform/speaker.h
    morvane/platform/version.h
    morvane/platform/console/video.h
    morvane/platform/watch/watch.h
    morvane/prim/date.h
    morvane/prim/highlight.h
    morvane/prim/keys.h
    morvane/prim/screen.h
    morvane/prim/system.h
    morvane/prim/text.h
    morvane/toolkit/caller.h
    morvane/toolkit/carrier.h
    morvane/toolkit/char_in.h
    morvane/toolkit/chat.h
    morvane/toolkit/clock.h
    morvane/toolkit/closing.h
    morvane/toolkit/colours.h
    morvane/toolkit/date_check.h
    morvane/toolkit/door_files.h
    morvane/toolkit/door_interface.h
    morvane/toolkit/door_main_linux.h
    morvane/toolkit/exit.h
    morvane/toolkit/failure_trap.h
    morvane/toolkit/input.h
    morvane/toolkit/labels.h
    morvane/toolkit/music.h
    morvane/toolkit/name_split.h
    morvane/toolkit/output.h
    morvane/toolkit/prompt.h
    morvane/toolkit/session.h
    morvane/toolkit/session_values.h
    morvane/toolkit/startup.h
    morvane/toolkit/sysop_keys.h
    morvane/toolkit/text_display.h
    morvane/toolkit/time_limits.h
    morvane/toolkit/wait.h
    morvane/tools/board_writer.h)
file(GLOB MORVANE_TESTING_HEADERS RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/morvane/testing/*.h)
foreach(header ${MORVANE_PUBLIC_HEADERS} ${MORVANE_TESTING_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}
          COMPONENT development)
endforeach()

# The CMake package: find_package(Morvane 3.6) takes any 3.x from 3.6 on.
set(MORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Morvane)
install(EXPORT MorvaneTargets NAMESPACE Morvane:: DESTINATION ${MORVANE_CMAKE_DIR}
        COMPONENT development)
set(MORVANE_SAMPLE_BOARD ${CMAKE_INSTALL_DATADIR}/morvane/board)
configure_package_config_file(cmake/MorvaneConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/MorvaneConfig.cmake
                              INSTALL_DESTINATION ${MORVANE_CMAKE_DIR}
                              PATH_VARS MORVANE_SAMPLE_BOARD)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/MorvaneConfigVersion.cmake
                                 VERSION ${MORVANE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/MorvaneConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/MorvaneConfigVersion.cmake
        DESTINATION ${MORVANE_CMAKE_DIR} COMPONENT development)

# The pkg-config files, morvane and morvane-testing. Their prefix is found
# from where they lie, so a tree installed with "cmake --install --prefix"
# or unpacked anywhere still names its own headers and libraries.
set(MORVANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH MORVANE_PKGCONFIG_TO_PREFIX /prefix/${MORVANE_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" MORVANE_PKGCONFIG_TO_PREFIX "${MORVANE_PKGCONFIG_TO_PREFIX}")
foreach(package morvane morvane-testing)
  configure_file(cmake/${package}.pc.in ${CMAKE_BINARY_DIR}/cmake/${package}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/cmake/${package}.pc DESTINATION ${MORVANE_PKGCONFIG_DIR}
          COMPONENT development)
endforeach()

# The guide, the door template beside it, and the licence.
install(FILES docs/writing-a-door.md DESTINATION ${MORVANE_DEV_DOCDIR} COMPONENT development)
install(DIRECTORY examples/hello-door DESTINATION ${MORVANE_DEV_DOCDIR}/examples
        COMPONENT development)
