cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# A bump of cmake/version.cmake alone gives programs that start: the sources
# copied, the version changed there and nowhere else, the programs built and
# installed, and the release's smoke test run on them (the engine front-ends
# meet an engine of their own version).
#   cmake -DSOURCE_DIR -DWORK -DTOOLCHAIN=file -DWINE -DWINEBOOT -DWINESERVER
#         -P version_bump_test.cmake
set(bumped_minor "9.3")

file(REMOVE_RECURSE "${WORK}")
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(\\.git|build.*|\\.|\\.\\.)$")
    file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${WORK}/src")
  endif()
endforeach()
file(READ "${WORK}/src/cmake/version.cmake" version_file)
string(REGEX REPLACE "set\\(VEK_VERSION_MINOR \"[^\"]*\"\\)"
       "set(VEK_VERSION_MINOR \"${bumped_minor}\")" bumped "${version_file}")
if(bumped STREQUAL version_file)
  message(FATAL_ERROR "no VEK_VERSION_MINOR in cmake/version.cmake")
endif()
file(WRITE "${WORK}/src/cmake/version.cmake" "${bumped}")

run("${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/build" -G Ninja
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Release -DVEK_BUILD_TESTS=OFF)
run("${CMAKE_COMMAND}" --build "${WORK}/build" --target programs)
run("${CMAKE_COMMAND}" --install "${WORK}/build" --prefix "${WORK}/tree")
run("${CMAKE_COMMAND}" "-DTREE=${WORK}/tree" "-DWINE=${WINE}" "-DWINEBOOT=${WINEBOOT}"
    "-DWINESERVER=${WINESERVER}" "-DWORK=${WORK}/smoke"
    -P "${CMAKE_CURRENT_LIST_DIR}/release_smoke.cmake")
file(READ "${WORK}/smoke/vekterm.out" said)
string(REGEX MATCH "4\\.${bumped_minor}" reported "${said}")
if(NOT reported)
  message(FATAL_ERROR "Vekterm --version after the bump said: ${said}")
endif()
message(STATUS "after the bump to 4.${bumped_minor} the programs start: ${said}")
