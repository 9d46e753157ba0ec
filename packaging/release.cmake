# Makes the release folder: the ZIP, the debug ZIP, the installer and their
# SHA-256 sums. Run by the release target (packaging/CMakeLists.txt) with
#   -DBUILD_DIR -DRELEASE_DIR -DNAME (Vek-4.6.0-win64) -DCPACK -DMAKENSIS -DNSI
#   -DINSTALLER_SCRIPT -DSETUP_HELPER -DUNINSTALL_START (the installer's own programs)
cmake_minimum_required(VERSION 3.25)
set(work "${BUILD_DIR}/package")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

file(REMOVE_RECURSE "${RELEASE_DIR}" "${work}")
file(MAKE_DIRECTORY "${RELEASE_DIR}" "${work}")

# The ZIP, as `cpack` makes it.
run("${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${work}")
file(COPY_FILE "${work}/${NAME}.zip" "${RELEASE_DIR}/${NAME}.zip")

# The debug files in the same folders, to unpack over the ZIP's tree.
set(debug_stage "${work}/debug")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component Debug --prefix "${debug_stage}/${NAME}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${RELEASE_DIR}/${NAME}-debug.zip" --format=zip
                        "${NAME}"
                WORKING_DIRECTORY "${debug_stage}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the debug ZIP failed: ${rc}")
endif()

# The installer installs the tree that the ZIP holds.
set(stage "${work}/stage")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}")
run("${CMAKE_COMMAND}" "-DSTAGE=${stage}" "-DNSI=${NSI}" "-DWORK=${work}/nsis"
    "-DOUTFILE=${RELEASE_DIR}/${NAME}-setup.exe" "-DMAKENSIS=${MAKENSIS}"
    "-DSETUP_HELPER=${SETUP_HELPER}" "-DUNINSTALL_START=${UNINSTALL_START}" -P "${INSTALLER_SCRIPT}")

set(sums "")
foreach(file "${NAME}.zip" "${NAME}-debug.zip" "${NAME}-setup.exe")
  file(SHA256 "${RELEASE_DIR}/${file}" sum)
  file(SIZE "${RELEASE_DIR}/${file}" size)
  string(APPEND sums "${sum}  ${file}\n")
  message(STATUS "${size} bytes  ${file}")
endforeach()
file(WRITE "${RELEASE_DIR}/SHA256SUMS" "${sums}")
message(STATUS "release in ${RELEASE_DIR} (check with: sha256sum -c SHA256SUMS)")
