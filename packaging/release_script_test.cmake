cmake_minimum_required(VERSION 3.25)
# scripts/release.sh on a machine without NSIS and Wine: it installs nothing,
# names what is missing with its Debian package, and stops before it builds;
# and in a checkout with uncommitted changes, which it refuses unless asked for
# a local build.
#   cmake -DSOURCE_DIR -DWORK -P release_script_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin" "${WORK}/tree/scripts")
file(COPY "${SOURCE_DIR}/scripts/release.sh" DESTINATION "${WORK}/tree/scripts")
# Every tool a release needs but NSIS and Wine, and what the script itself runs.
foreach(tool bash env dirname realpath rm cat ls sha256sum cmake ninja python3
             x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix
             x86_64-w64-mingw32-objcopy x86_64-w64-mingw32-windres apt-get sudo)
  find_program(found_${tool} ${tool})
  if(found_${tool})
    file(CREATE_LINK "${found_${tool}}" "${WORK}/bin/${tool}" SYMBOLIC)
  endif()
endforeach()
execute_process(COMMAND env "PATH=${WORK}/bin" bash "${WORK}/tree/scripts/release.sh"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
foreach(expected "makensis \\(Debian package nsis\\)" "wine \\(Debian package wine\\)"
                 "wineserver")
  if(NOT err MATCHES "${expected}")
    message(FATAL_ERROR "release.sh did not name ${expected} (status ${rc}):\n${out}${err}")
  endif()
endforeach()
if(rc EQUAL 0 OR EXISTS "${WORK}/tree/build-release")
  message(FATAL_ERROR "release.sh went on without NSIS and Wine (status ${rc}):\n${out}${err}")
endif()
if(err MATCHES "x86_64-w64-mingw32-g\\+\\+-posix|cmake \\(")
  message(FATAL_ERROR "release.sh named a tool that is there:\n${err}")
endif()

# A checkout whose tracked files differ from its commit is refused before
# anything else (changed, deleted, or added and staged); a file git does not
# track is no change. With --local-build it goes on (here to the tools that
# are missing).
find_program(GIT git REQUIRED)
file(CREATE_LINK "${GIT}" "${WORK}/bin/git" SYMBOLIC)
set(checkout "${WORK}/checkout")
function(git)
  execute_process(COMMAND "${GIT}" -C "${checkout}" -c user.name=Release -c user.email=release@vek.invalid
                          ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()
# release.sh in a fresh checkout of one commit, with CHANGE made after it.
function(checkout_with change)
  file(REMOVE_RECURSE "${checkout}")
  file(MAKE_DIRECTORY "${checkout}/scripts")
  file(COPY "${SOURCE_DIR}/scripts/release.sh" DESTINATION "${checkout}/scripts")
  file(WRITE "${checkout}/source.txt" "committed\n")
  git(init -q)
  git(add .)
  git(commit -q -m "the release's commit")
  if(change STREQUAL "changed")
    file(APPEND "${checkout}/source.txt" "not committed\n")
  elseif(change STREQUAL "deleted")
    file(REMOVE "${checkout}/source.txt")
  elseif(change STREQUAL "staged")
    file(WRITE "${checkout}/added.txt" "staged, not committed\n")
    git(add added.txt)
  elseif(change STREQUAL "untracked")
    file(WRITE "${checkout}/notes.txt" "not a source\n")
  endif()
endfunction()
function(release_in_checkout)
  execute_process(COMMAND env "PATH=${WORK}/bin" bash "${checkout}/scripts/release.sh" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(rc "${rc}" PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()
foreach(change changed deleted staged)
  checkout_with(${change})
  release_in_checkout()
  if(rc EQUAL 0 OR NOT said MATCHES "tracked files differ from the commit"
     OR NOT said MATCHES "--local-build" OR said MATCHES "makensis"
     OR EXISTS "${checkout}/build-release")
    message(FATAL_ERROR "release.sh took a checkout with a ${change} file (${rc}):\n${said}")
  endif()
  if(NOT change STREQUAL "staged" AND NOT said MATCHES "source.txt")
    message(FATAL_ERROR "release.sh did not name the ${change} file:\n${said}")
  endif()
  release_in_checkout(--local-build)
  if(said MATCHES "tracked files differ" OR NOT said MATCHES "makensis \\(Debian package nsis\\)")
    message(FATAL_ERROR "release.sh --local-build refused the ${change} file (${rc}):\n${said}")
  endif()
endforeach()
checkout_with(untracked)
release_in_checkout()
if(said MATCHES "tracked files differ" OR NOT said MATCHES "makensis \\(Debian package nsis\\)")
  message(FATAL_ERROR "release.sh refused a file that git does not track (${rc}):\n${said}")
endif()
