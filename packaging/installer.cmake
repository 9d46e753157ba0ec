# Builds the Windows installer from a staged installation tree.
#   cmake -DSTAGE=tree -DNSI=Vek.nsi -DWORK=dir -DOUTFILE=setup.exe
#         -DMAKENSIS=makensis -DSETUP_HELPER=VekSetupHelper.exe
#         -DUNINSTALL_START=Uninstall.exe [-DEPOCH=seconds]
#         [-DSIGN_INSTALLER=command -DSIGN_UNINSTALLER=command] -P installer.cmake
# writes the installer's file lists into WORK (install.nsh: every file of the
# tree, each written under its placing name; manifest.sha256: each file's SHA-256, which the installation keeps as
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
  # Through the STAGE define, which names the short folder below; under the
  # placing name, which the helper renames into place once all are written.
  get_filename_component(name "${file}" NAME)
  string(APPEND install "File \"/oname=${name}\${PLACING_SUFFIX}\" \"\${STAGE}/${file}\"\n")
  file(SHA256 "${STAGE}/${file}" sum)
  string(APPEND manifest "${sum}  ${windows_file}\n")
  string(LENGTH "${windows_file}" length)
  if(length GREATER longest)
    set(longest ${length})
  endif()
endforeach()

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

# Debian's makensis overruns a buffer (and aborts, "stack smashing") when the
# paths it reads get to about 300 characters, as they do below a deep build
# folder: it reads everything through a short folder of links instead (the
# installer holds the files' names and bytes, never the folders they were
# read from).
execute_process(COMMAND mktemp -d /tmp/vek-nsis.XXXXXX OUTPUT_VARIABLE short
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "no short folder for makensis in /tmp: ${rc}")
endif()
function(short_link target name)
  file(CREATE_LINK "${target}" "${short}/${name}" SYMBOLIC RESULT rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "linking ${short}/${name} to ${target} failed: ${rc}")
  endif()
endfunction()
short_link("${STAGE}" s)
short_link("${WORK}" w)
short_link("${SETUP_HELPER}" VekSetupHelper.exe)
short_link("${UNINSTALL_START}" Uninstall.exe)
# The script names its icons by their paths in the sources.
file(READ "${NSI}" script)
string(REGEX MATCHALL "!define MUI_(UN)?ICON \"[^\"]+\"" icons "${script}")
set(n 0)
foreach(icon IN LISTS icons)
  string(REGEX REPLACE "^!define MUI_(UN)?ICON \"(.*)\"$" "\\2" path "${icon}")
  math(EXPR n "${n} + 1")
  short_link("${path}" icon${n}.ico)
  string(REPLACE "\"${path}\"" "\"${short}/icon${n}.ico\"" script "${script}")
endforeach()
file(WRITE "${short}/Vek.nsi" "${script}")

set(defines "-DWORK=${short}/w" "-DOUTFILE=${OUTFILE}" "-DSTAGE=${short}/s"
            "-DSETUP_HELPER=${short}/VekSetupHelper.exe" "-DUNINSTALL_START=${short}/Uninstall.exe")
foreach(command SIGN_INSTALLER SIGN_UNINSTALLER)
  if(${command})
    list(APPEND defines "-D${command}=${${command}}")
  endif()
endforeach()
# makensis reads its arguments and the script through the locale: a UTF-8 one,
# whatever the builder's, so that non-ASCII folders work and the installer is
# the same everywhere.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8
                        "${MAKENSIS}" -V2 -NOCD ${defines} "${short}/Vek.nsi" RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${short}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed: ${rc}")
endif()
