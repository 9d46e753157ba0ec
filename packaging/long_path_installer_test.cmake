cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# makensis below a deep folder (its paths over 300 characters, where Debian's
# makensis aborts when it reads them directly): the installer is made, the
# same bytes as the release's.
#   cmake -DSETTINGS=release_settings.cmake -DWORK=dir -P long_path_installer_test.cmake
include("${SETTINGS}")
set(deep "${WORK}")
foreach(part a b c)
  string(REPEAT "${part}" 100 folder)
  string(APPEND deep "/${folder}")
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${deep}")
# The release's staged tree, its installer's programs and the script, with its
# icon, moved below the deep folder.
file(COPY "${WORK_DIR}/tree" "${WORK_DIR}/installer-programs" DESTINATION "${deep}")
file(READ "${NSI}" script)
string(REGEX MATCH "!define MUI_ICON \"([^\"]+)\"" icon_line "${script}")
set(icon "${CMAKE_MATCH_1}")
file(COPY_FILE "${icon}" "${deep}/Vek.ico")
string(REPLACE "${icon}" "${deep}/Vek.ico" script "${script}")
file(WRITE "${deep}/Vek.nsi" "${script}")
string(LENGTH "${deep}/tree/${NAME}/bin/x64/Vekgraphapp.dll" length)
if(length LESS 300)
  message(FATAL_ERROR "not deep enough: ${length}")
endif()
run("${CMAKE_COMMAND}" "-DSTAGE=${deep}/tree/${NAME}" "-DNSI=${deep}/Vek.nsi"
    "-DWORK=${deep}/nsis" "-DOUTFILE=${deep}/${NAME}-setup.exe" "-DMAKENSIS=${MAKENSIS}"
    "-DEPOCH=${EPOCH}" "-DSETUP_HELPER=${deep}/installer-programs/installer/VekSetupHelper.exe"
    "-DUNINSTALL_START=${deep}/installer-programs/installer/Uninstall.exe"
    -P "${INSTALLER_SCRIPT}")
file(SHA256 "${deep}/${NAME}-setup.exe" made)
file(SHA256 "${RELEASE_DIR}/${NAME}-setup.exe" released)
if(NOT made STREQUAL released)
  message(FATAL_ERROR "the installer made below ${length} characters differs from the release's")
endif()
file(REMOVE_RECURSE "${WORK}")
