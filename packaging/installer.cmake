# Builds the Windows installer from a staged installation tree.
#   cmake -DSTAGE=tree -DNSI=Vek.nsi -DWORK=dir -DOUTFILE=setup.exe
#         -DMAKENSIS=makensis -DSETUP_HELPER=VekSetupHelper.exe
#         -DUNINSTALL_START=Uninstall.exe [-DEPOCH=seconds]
#         [-DSIGN_INSTALLER=command -DSIGN_UNINSTALLER=command] -P installer.cmake
# writes the installer's file lists into WORK (install.nsh: every file of the
# tree; manifest.sha256: each file's SHA-256, which the installation keeps as
# Uninstall.sha256; tree.nsh: the longest path in the tree) and runs makensis.
# The SIGN_ commands (with %1 for the file) sign the installer and uninstaller
# that makensis makes. The files' dates in the installer are the staged files'
# (and SETUP_HELPER's and UNINSTALL_START's, which the release stages too).
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "nothing to install below ${STAGE}")
endif()

set(install "")
set(manifest "")
set(longest 0)
set(current_dir "-")
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_dir "${dir}")
  if(NOT dir STREQUAL current_dir)
    string(APPEND install "SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
    set(current_dir "${dir}")
  endif()
  string(APPEND install "File \"${STAGE}/${file}\"\n")
  file(SHA256 "${STAGE}/${file}" sum)
  string(APPEND manifest "${sum}  ${windows_file}\n")
  string(LENGTH "${windows_file}" length)
  if(length GREATER longest)
    set(longest ${length})
  endif()
endforeach()

# Debian's makensis overruns a buffer (and ends with "stack smashing") on a
# path of about 240 characters or more; the script includes absolute paths
# into the build folder, so a build folder deep enough stops here instead.
set(makensis_path_limit 230)
string(LENGTH "${STAGE}/" stage_length)
math(EXPR deepest "${stage_length} + ${longest}")
foreach(path "${NSI}" "${WORK}/install.nsh" "${OUTFILE}" "${SETUP_HELPER}" "${UNINSTALL_START}")
  string(LENGTH "${path}" length)
  if(length GREATER deepest)
    set(deepest ${length})
  endif()
endforeach()
if(deepest GREATER makensis_path_limit)
  message(FATAL_ERROR "the installer's paths reach ${deepest} characters, more than makensis "
                      "takes (${makensis_path_limit}): build in a folder with a shorter path")
endif()

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/install.nsh" "${install}")
file(WRITE "${WORK}/manifest.sha256" "${manifest}")
file(WRITE "${WORK}/tree.nsh" "!define LONGEST_PATH ${longest}\n")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/wizard.bmp" "${WORK}/wizard.bmp")
# The installer keeps the date of every file it packs: those made here (the
# list of sums, the pages' picture) take the staged tree's, given as EPOCH.
if(EPOCH)
  execute_process(COMMAND touch -h -d "@${EPOCH}" "${WORK}/manifest.sha256" "${WORK}/wizard.bmp"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dating the installer's own files failed: ${rc}")
  endif()
endif()

set(defines "-DWORK=${WORK}" "-DOUTFILE=${OUTFILE}" "-DSTAGE=${STAGE}"
            "-DSETUP_HELPER=${SETUP_HELPER}" "-DUNINSTALL_START=${UNINSTALL_START}")
foreach(command SIGN_INSTALLER SIGN_UNINSTALLER)
  if(${command})
    list(APPEND defines "-D${command}=${${command}}")
  endif()
endforeach()
# makensis reads its arguments and the script through the locale: a UTF-8 one,
# whatever the builder's, so that non-ASCII folders work and the installer is
# the same everywhere.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8
                        "${MAKENSIS}" -V2 -NOCD ${defines} "${NSI}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed: ${rc}")
endif()
