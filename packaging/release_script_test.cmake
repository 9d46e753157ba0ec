cmake_minimum_required(VERSION 3.25)
# scripts/release.sh on a machine without NSIS and Wine: it installs nothing,
# names what is missing with its Debian package, and stops before it builds.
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
