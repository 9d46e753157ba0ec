cmake_minimum_required(VERSION 3.25)
# A packager's build: configure with VEK_BUILD_TESTS=OFF, build, install, and
# find the same installation tree as the test build's, byte for byte, with no
# test program built.
#   cmake -DSOURCE_DIR -DBUILD_DIR -DTOOLCHAIN -DEXPECTED_TREE -P build_without_tests.cmake
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")

file(REMOVE_RECURSE "${BUILD_DIR}")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G Ninja
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=Release -DVEK_BUILD_TESTS=OFF)
run("${CMAKE_COMMAND}" --build "${BUILD_DIR}" --parallel 4)
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${BUILD_DIR}/install")

sorted_files("${BUILD_DIR}/install" installed)
sorted_files("${EXPECTED_TREE}" expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed without tests:\n  ${installed}\nexpected:\n  ${expected}")
endif()
# The same bytes too: the programs the test suite runs are the ones a build
# for shipping makes (the release preset is this configuration without tests).
set(differing "")
foreach(file IN LISTS installed)
  file(SHA256 "${BUILD_DIR}/install/${file}" built)
  file(SHA256 "${EXPECTED_TREE}/${file}" tested)
  if(NOT built STREQUAL tested)
    list(APPEND differing "${file}")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "built without tests, other bytes than the tested tree's: ${differing}")
endif()
file(GLOB_RECURSE test_programs "${BUILD_DIR}/*_test.exe" "${BUILD_DIR}/*/recorder.exe")
if(test_programs)
  message(FATAL_ERROR "test programs built: ${test_programs}")
endif()
message(STATUS "installed without tests: ${installed}")
