# Builds the Windows installer from a staged installation tree.
#   cmake -DSTAGE=tree -DNSI=Vek.nsi -DWORK=dir -DOUTFILE=setup.exe
#         -DMAKENSIS=makensis -DSETUP_HELPER=VekSetupHelper.exe
#         -DUNINSTALL_START=Uninstall.exe -P installer.cmake
# writes the installer's file lists into WORK (install.nsh: every file of the
# tree; manifest.sha256: each file's SHA-256, which the installation keeps as
# Uninstall.sha256; tree.nsh: the longest path in the tree) and runs makensis.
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

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/install.nsh" "${install}")
file(WRITE "${WORK}/manifest.sha256" "${manifest}")
file(WRITE "${WORK}/tree.nsh" "!define LONGEST_PATH ${longest}\n")

execute_process(COMMAND "${MAKENSIS}" -V2 -NOCD "-DWORK=${WORK}" "-DOUTFILE=${OUTFILE}"
                        "-DSTAGE=${STAGE}" "-DSETUP_HELPER=${SETUP_HELPER}"
                        "-DUNINSTALL_START=${UNINSTALL_START}" "${NSI}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "makensis failed: ${rc}")
endif()
