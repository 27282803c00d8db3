# CHANGELOG.md as a Debian changelog, run at build time:
#
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=morvane
#         "-DMAINTAINER=Name <address>" [-DSOURCE_DIR=tree] -P debian_changelog.cmake
#
# Each "## VERSION" section of CHANGELOG.md becomes one entry, newest first as
# there, and each "- " item of it one "  * " item, re-wrapped to 78 columns,
# its backquotes dropped. Every entry is dated by SOURCE_DATE_EPOCH when it is
# set, else by the last commit that changed CHANGELOG.md when the tree is a
# git checkout, else by the time of the build: the same tree gives the same
# bytes.

foreach(required CHANGELOG OUTPUT PACKAGE MAINTAINER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "debian_changelog.cmake: ${required} is not set")
  endif()
endforeach()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED SOURCE_DIR)
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} log -1 --format=%ct -- CHANGELOG.md
                    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    endif()
  endif()
endif()
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

# `words` as lines of at most 78 columns: the first after "  * ", the rest
# after four blanks.
function(wrapped_item words out)
  set(text "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 78 AND NOT line MATCHES "^ +\\*?$")
      string(APPEND text "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(APPEND text "${line}\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lines, each a list item: a semicolon of the text stands in as byte 1
# meanwhile, since CMake's lists are divided by semicolons.
file(READ ${CHANGELOG} text)
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(result "")
set(version "")
set(item "")
set(entry "")
macro(end_item)
  if(item)
    wrapped_item("${item}" wrapped)
    string(APPEND entry "${wrapped}")
    set(item "")
  endif()
endmacro()
macro(end_entry)
  end_item()
  if(version)
    string(APPEND result "${PACKAGE} (${version}) unstable; urgency=medium\n\n${entry}\n"
           " -- ${MAINTAINER}  ${date}\n\n")
  endif()
  set(entry "")
endmacro()
foreach(line IN LISTS lines)
  string(REPLACE "`" "" line "${line}")
  if(line MATCHES "^## +([^ ]+)")
    end_entry()
    set(version ${CMAKE_MATCH_1})
  elseif(version AND line MATCHES "^- +(.*)$")
    end_item()
    string(REGEX MATCHALL "[^ ]+" item "${CMAKE_MATCH_1}")
  elseif(version AND item AND line MATCHES "^ +(.+)$")
    string(REGEX MATCHALL "[^ ]+" more "${CMAKE_MATCH_1}")
    list(APPEND item ${more})
  else()
    end_item()
  endif()
endforeach()
end_entry()
if(NOT result)
  message(FATAL_ERROR "debian_changelog.cmake: no \"## VERSION\" section in ${CHANGELOG}")
endif()
string(REGEX REPLACE "\n\n$" "\n" result "${result}")
string(REPLACE "${semicolon}" ";" result "${result}")
file(WRITE ${OUTPUT} "${result}")
