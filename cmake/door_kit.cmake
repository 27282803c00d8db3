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

# The release, as every program reports it (platform/version.h).
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/version.h MORVANE_VERSION_LINE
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
# installed as include/morvane/<folder>/<file>.h, as the tree names it;
# toolkit/door.h, everything an ordinary door includes, as <morvane/door.h>.
set(MORVANE_PUBLIC_HEADERS
    platform/bytes.h
    platform/clock.h
    platform/console.h
    platform/console_interpreter.h
    platform/console_parser.h
    platform/event_wait.h
    platform/failure.h
    platform/files.h
    platform/keyboard.h
    platform/line.h
    platform/machine.h
    platform/process.h
    platform/shared_flag.h
    platform/shell.h
    platform/speaker.h
    platform/version.h
    platform/video.h
    platform/watch.h
    prim/date.h
    prim/highlight.h
    prim/keys.h
    prim/screen.h
    prim/system.h
    prim/text.h
    toolkit/carrier.h
    toolkit/char_in.h
    toolkit/chat.h
    toolkit/clock.h
    toolkit/closing.h
    toolkit/colours.h
    toolkit/date_check.h
    toolkit/door_interface.h
    toolkit/door_main_linux.h
    toolkit/exit.h
    toolkit/failure_trap.h
    toolkit/input.h
    toolkit/labels.h
    toolkit/music.h
    toolkit/name_split.h
    toolkit/output.h
    toolkit/prompt.h
    toolkit/session.h
    toolkit/startup.h
    toolkit/sysop_keys.h
    toolkit/text_display.h
    toolkit/time_limits.h
    toolkit/wait.h
    tools/board_writer.h)
file(GLOB MORVANE_TESTING_HEADERS RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/testing/*.h)
foreach(header ${MORVANE_PUBLIC_HEADERS} ${MORVANE_TESTING_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/morvane/${folder}
          COMPONENT development)
endforeach()
install(FILES toolkit/door.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/morvane
        COMPONENT development)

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
