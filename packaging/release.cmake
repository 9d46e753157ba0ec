# Makes the release folder: the ZIP, the debug ZIP, the installer, their
# SHA-256 sums (SHA256SUMS) and the winget and Scoop manifests made from them.
# The installer also packs its own programs (the setup helper and the start of
# the uninstaller, packaging/helper), which the settings name.
#   cmake -DSETTINGS=build/packaging/release_settings.cmake [-DRELEASE_DIR=dir]
#         [-DWORK_DIR=dir] -P release.cmake
# (the release target runs it; SETTINGS is written by configure). The same
# sources give the same bytes: every file dated the version date, the archives
# written in the order of their names (release_zip.py).
#
# Signing, from the environment:
#   VEK_SIGN_CERT, VEK_SIGN_KEY (PEM files: the certificate with its chain, and
#   its key), optionally VEK_SIGN_PASSWORD_FILE and VEK_SIGN_TIMESTAMP_URL:
#     every program and library is signed before it is packed, then the
#     uninstaller and the installer; their detached signatures go into
#     NAME-signatures.zip beside the others.
#   VEK_SIGNATURES (such a NAME-signatures.zip), optionally VEK_SIGN_CA_FILE:
#     the signatures are attached to this build's files instead, which gives a
#     rebuilder the signed release byte for byte.
cmake_minimum_required(VERSION 3.25)
include("${SETTINGS}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

# How this release is signed: "sign", "attach" or "" (not at all).
function(signing_mode result)
  set(cert "$ENV{VEK_SIGN_CERT}")
  set(key "$ENV{VEK_SIGN_KEY}")
  set(signatures "$ENV{VEK_SIGNATURES}")
  if(NOT cert STREQUAL "" OR NOT key STREQUAL "")
    if(cert STREQUAL "" OR key STREQUAL "")
      message(FATAL_ERROR "signing needs both VEK_SIGN_CERT and VEK_SIGN_KEY")
    endif()
    if(NOT signatures STREQUAL "")
      message(FATAL_ERROR "give VEK_SIGN_CERT and VEK_SIGN_KEY, or VEK_SIGNATURES, not both")
    endif()
    foreach(variable VEK_SIGN_CERT VEK_SIGN_KEY)
      if(NOT EXISTS "$ENV{${variable}}")
        message(FATAL_ERROR "${variable} names no file: $ENV{${variable}}")
      endif()
    endforeach()
    set(${result} sign PARENT_SCOPE)
  elseif(NOT signatures STREQUAL "")
    if(NOT EXISTS "${signatures}")
      message(FATAL_ERROR "VEK_SIGNATURES names no file: ${signatures}")
    endif()
    set(${result} attach PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

# One word for the shell that makensis runs its finalize commands through:
# whatever the folders' names hold, nothing in them is expanded. (A quote
# inside is closed, given in double quotes, reopened: makensis turns every
# backslash of the command into a slash.)
function(shell_word text result)
  string(REPLACE "'" "'\"'\"'" text "${text}")
  set(${result} "'${text}'" PARENT_SCOPE)
endfunction()

# The shell command that signs FILE, or attaches the signature SIGNATURE to it
# (for FILE %1, makensis puts in the name of the temporary file it made).
function(sign_command mode file signature result)
  set(command "")
  foreach(word "${CMAKE_COMMAND}" "-DMODE=${mode}" "-DFILE=${file}" "-DSIGNATURE=${signature}"
               "-DDESCRIPTION=${PRODUCT}" "-DURL=${PROJECT_URL}" -P "${PACKAGING_DIR}/sign_file.cmake")
    shell_word("${word}" quoted)
    string(APPEND command " ${quoted}")
  endforeach()
  # Not a quote first: cmake -D takes the quotes off a value quoted at both ends.
  set(${result} "exec${command}" PARENT_SCOPE)
endfunction()

# Signs, or attaches the signatures to, every program and library below TREE;
# their signatures are SIGNATURES/NAME/<path in the tree>.sig.
function(sign_tree mode tree signatures)
  file(GLOB_RECURSE files RELATIVE "${tree}" "${tree}/*.exe" "${tree}/*.dll")
  list(SORT files)
  foreach(file IN LISTS files)
    run("${CMAKE_COMMAND}" -DMODE=${mode} "-DFILE=${tree}/${file}"
        "-DSIGNATURE=${signatures}/${NAME}/${file}.sig" "-DDESCRIPTION=${PRODUCT}"
        "-DURL=${PROJECT_URL}" -P "${PACKAGING_DIR}/sign_file.cmake")
  endforeach()
endfunction()

# Every file and folder below DIR dated the version date: the installer keeps
# the files' dates.
function(date_tree dir)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${dir}/*")
  if(entries)
    run(touch -h -d "@${EPOCH}" ${entries})
  endif()
endfunction()

function(zip base name out)
  run("${PYTHON}" "${PACKAGING_DIR}/release_zip.py" --epoch ${EPOCH} --out "${out}" "${base}" "${name}")
endfunction()

signing_mode(mode)
# Made beside the release folder and put in its place when complete: a release
# that fails leaves no folder of files that look like one.
set(final_release_dir "${RELEASE_DIR}")
set(RELEASE_DIR "${RELEASE_DIR}.part")
file(REMOVE_RECURSE "${final_release_dir}" "${RELEASE_DIR}" "${WORK_DIR}")
file(MAKE_DIRECTORY "${RELEASE_DIR}" "${WORK_DIR}")
set(signatures "${WORK_DIR}/signatures")
set(signatures_zip "${NAME}-signatures.zip")
if(mode STREQUAL "attach")
  file(MAKE_DIRECTORY "${signatures}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "$ENV{VEK_SIGNATURES}"
                  WORKING_DIRECTORY "${signatures}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "unpacking $ENV{VEK_SIGNATURES} failed: ${rc}")
  endif()
endif()

# The installation tree, signed when the release is, as the ZIP and the
# installer hold it.
set(stage "${WORK_DIR}/tree")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}/${NAME}")
if(mode)
  sign_tree(${mode} "${stage}/${NAME}" "${signatures}")
endif()
date_tree("${stage}")
zip("${stage}" "${NAME}" "${RELEASE_DIR}/${NAME}.zip")

# The debug files in the same folders, to unpack over the ZIP's tree.
set(debug_stage "${WORK_DIR}/debug")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component Debug --prefix "${debug_stage}/${NAME}")
zip("${debug_stage}" "${NAME}" "${RELEASE_DIR}/${NAME}-debug.zip")

# The installer installs the tree that the ZIP holds.
set(installer "${RELEASE_DIR}/${NAME}-setup.exe")
# The installer's own programs, staged, signed and dated like the tree's: its
# helper and the start of the uninstaller (Uninstall.exe in the installation).
set(installer_stage "${WORK_DIR}/installer-programs")
file(MAKE_DIRECTORY "${installer_stage}/installer")
file(COPY_FILE "${SETUP_HELPER}" "${installer_stage}/installer/VekSetupHelper.exe")
file(COPY_FILE "${UNINSTALL_START}" "${installer_stage}/installer/Uninstall.exe")
if(mode)
  sign_tree(${mode} "${installer_stage}" "${signatures}")
endif()
date_tree("${installer_stage}")
set(installer_options "-DSETUP_HELPER=${installer_stage}/installer/VekSetupHelper.exe"
                      "-DUNINSTALL_START=${installer_stage}/installer/Uninstall.exe")
if(mode)
  # The uninstaller proper (Uninstall.dat) is a temporary file of makensis's;
  # the installer is ours.
  sign_command(${mode} "%1" "${signatures}/${NAME}/Uninstall.dat.sig" sign_uninstaller)
  sign_command(${mode} "${installer}" "${signatures}/${NAME}/${NAME}-setup.exe.sig" sign_installer)
  list(APPEND installer_options "-DSIGN_UNINSTALLER=${sign_uninstaller}"
                                "-DSIGN_INSTALLER=${sign_installer}")
endif()
run("${CMAKE_COMMAND}" "-DSTAGE=${stage}/${NAME}" "-DNSI=${NSI}" "-DWORK=${WORK_DIR}/nsis"
    "-DOUTFILE=${installer}" "-DMAKENSIS=${MAKENSIS}" "-DEPOCH=${EPOCH}" ${installer_options}
    -P "${INSTALLER_SCRIPT}")

set(published "${NAME}.zip" "${NAME}-debug.zip" "${NAME}-setup.exe")
# The Windows Installer package of the same tree (msi.cmake adds it).
include("${PACKAGING_DIR}/msi.cmake")
if(mode STREQUAL "sign")
  # One folder: the tree's signatures, and the installer's and uninstaller's
  # beside them.
  zip("${signatures}" "${NAME}" "${RELEASE_DIR}/${signatures_zip}")
  list(APPEND published "${signatures_zip}")
elseif(mode STREQUAL "attach")
  file(COPY_FILE "$ENV{VEK_SIGNATURES}" "${RELEASE_DIR}/${signatures_zip}")
  list(APPEND published "${signatures_zip}")
endif()

set(sums "")
foreach(file IN LISTS published)
  file(SHA256 "${RELEASE_DIR}/${file}" sum)
  file(SIZE "${RELEASE_DIR}/${file}" size)
  string(APPEND sums "${sum}  ${file}\n")
  message(STATUS "${size} bytes  ${file}")
endforeach()
file(WRITE "${RELEASE_DIR}/SHA256SUMS" "${sums}")

run("${PYTHON}" "${PACKAGING_DIR}/release_manifests.py" --sums "${RELEASE_DIR}/SHA256SUMS"
    --out "${RELEASE_DIR}" --name "${NAME}" --version "${VERSION}" --date "${VERSION_DATE}"
    --publisher "${PUBLISHER}" --project-url "${PROJECT_URL}" --download-url "${DOWNLOAD_URL}"
    --winget-id "${WINGET_ID}" --scoop-name "${SCOOP_NAME}" --description "${DESCRIPTION}"
    --license "${LICENSE}" ${msi_manifest_options})
file(RENAME "${RELEASE_DIR}" "${final_release_dir}")
message(STATUS "release in ${final_release_dir} (check with: sha256sum -c SHA256SUMS)")
