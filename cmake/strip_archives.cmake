# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS): the static
# libraries of the package lose their debugging information, as a Debian
# package's do; their symbols stay, so doors still link them.
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(archive ${archives})
  execute_process(COMMAND strip --strip-debug --enable-deterministic-archives ${archive}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
