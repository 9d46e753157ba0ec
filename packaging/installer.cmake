# Builds the Windows installer from a staged installation tree.
#   cmake -DSTAGE=tree -DNSI=Vek.nsi -DWORK=dir -DOUTFILE=setup.exe
#         -DMAKENSIS=makensis [-DSIGN_INSTALLER=command -DSIGN_UNINSTALLER=command]
#         -P installer.cmake
# writes the installer's file lists into WORK (install.nsh: every file of the
# tree; remove.nsh: the same files and then their folders, deepest first;
# size.nsh: the tree's size for the list of installed programs) and runs makensis.
# The SIGN_ commands (with %1 for the file) sign the installer and uninstaller
# that makensis makes. The files' dates in the installer are the staged files'.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "nothing to install below ${STAGE}")
endif()

set(install "")
set(remove "")
set(dirs "")
set(bytes 0)
set(current_dir "-")
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_dir "${dir}")
  if(NOT dir STREQUAL current_dir)
    string(APPEND install "SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
    set(current_dir "${dir}")
    # The folder and each folder above it, once.
    set(d "${dir}")
    while(d AND NOT d IN_LIST dirs)
      list(APPEND dirs "${d}")
      get_filename_component(d "${d}" DIRECTORY)
    endwhile()
  endif()
  string(APPEND install "File \"${STAGE}/${file}\"\n")
  string(APPEND remove "Delete \"$INSTDIR\\${windows_file}\"\n")
  file(SIZE "${STAGE}/${file}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
# Deepest first: a longer path sorts after its parent, so reverse the order.
list(SORT dirs)
list(REVERSE dirs)
foreach(dir IN LISTS dirs)
  string(REPLACE "/" "\\" windows_dir "${dir}")
  string(APPEND remove "RMDir \"$INSTDIR\\${windows_dir}\"\n")
endforeach()
math(EXPR kib "(${bytes} + 1023) / 1024")

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/install.nsh" "${install}")
file(WRITE "${WORK}/remove.nsh" "${remove}")
file(WRITE "${WORK}/size.nsh" "!define INSTALLED_KB ${kib}\n")

set(defines "-DWORK=${WORK}" "-DOUTFILE=${OUTFILE}")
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
