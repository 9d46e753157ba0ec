# Makes the release folder: the ZIP, the front-ends kit, the debug ZIP, the
# installer, the source archive, the bill of materials, the release notes and
# the licence, their SHA-256 sums (SHA256SUMS, signed with GnuPG when
# VEK_SIGN_SUMS names a key) and the winget and Scoop manifests made from them.
# The ZIP and the installer hold the engine of ENGINE_DIR (checked first), or
# the stand-ins, which their names say. Their programs are started under Wine
# (release_smoke.cmake) before anything is summed. The installer also packs
# its own programs (the setup helper and the start of the uninstaller,
# packaging/helper), which the settings name.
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
# their signatures are SIGNATURES/<path in the tree>.sig.
function(sign_tree mode tree signatures)
  file(GLOB_RECURSE files RELATIVE "${tree}" "${tree}/*.exe" "${tree}/*.dll")
  list(SORT files)
  foreach(file IN LISTS files)
    run("${CMAKE_COMMAND}" -DMODE=${mode} "-DFILE=${tree}/${file}"
        "-DSIGNATURE=${signatures}/${file}.sig" "-DDESCRIPTION=${PRODUCT}"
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

# The names that the front-end programs import from a library of the engine.
function(imported_names library result)
  set(names "")
  file(GLOB programs "${BUILD_DIR}/src/gnuwin32/front-ends/*.exe" "${BUILD_DIR}/src/unix/*.exe")
  foreach(program IN LISTS programs)
    execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${OBJDUMP} -p ${program} failed: ${rc}")
    endif()
    # The import table lists each library's names below "DLL Name: LIBRARY".
    string(REGEX MATCH "DLL Name: ${library}\n[^\n]*\n([^\n]+\n)+" block "${dump}")
    string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_][A-Za-z0-9_]*" lines "${block}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".* ([A-Za-z_][A-Za-z0-9_]*)$" "\\1" name "${line}")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Puts the engine of ENGINE_DIR into TREE in place of the stand-ins, after
# checking (engine_folder.py) that it has the libraries the programs import,
# 64-bit, with every name they import from them, that they are not the
# stand-ins, and that it has no file where the front-ends or the installer
# have one.
function(take_engine tree)
  set(arguments --engine-dir "${ENGINE_DIR}" --tree "${tree}" --front-end-file Uninstall.exe
                --front-end-file Uninstall.dat)
  foreach(file IN LISTS ENGINE_FILES)
    get_filename_component(library "${file}" NAME)
    imported_names("${library}" wanted)
    if(NOT wanted)
      message(FATAL_ERROR "the programs import nothing from ${library}: this build is not "
                          "the front-ends'")
    endif()
    list(JOIN wanted "," wanted)
    list(APPEND arguments --library "${file}" --imports "${file}=${wanted}")
  endforeach()
  execute_process(COMMAND "${PYTHON}" "${PACKAGING_DIR}/engine_folder.py" ${arguments}
                  RESULT_VARIABLE rc ERROR_VARIABLE faults)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${faults}the release cannot hold this engine")
  endif()
  foreach(file IN LISTS ENGINE_FILES)
    file(REMOVE "${tree}/${file}")
  endforeach()
  file(COPY "${ENGINE_DIR}/" DESTINATION "${tree}")
  # The guide without the stand-ins' warning.
  file(COPY_FILE "${ENGINE_README}" "${tree}/README.txt")
endfunction()

# The front-ends kit: TREE without the engine's libraries and files (those of
# ENGINE_DIR, or the stand-ins), its guide the kit's.
function(make_kit tree kit)
  file(COPY "${tree}/" DESTINATION "${kit}")
  set(engine_files "${ENGINE_FILES}")
  if(ENGINE_DIR)
    file(GLOB_RECURSE engine_files RELATIVE "${ENGINE_DIR}" "${ENGINE_DIR}/*")
  endif()
  set(folders "")
  foreach(file IN LISTS engine_files)
    file(REMOVE "${kit}/${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    while(folder)
      list(APPEND folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  # Nor the folders that only the engine's files filled: the kit is the same
  # whatever engine the release holds.
  list(REMOVE_DUPLICATES folders)
  list(SORT folders ORDER DESCENDING)
  foreach(folder IN LISTS folders)
    file(GLOB left "${kit}/${folder}/*")
    if(IS_DIRECTORY "${kit}/${folder}" AND NOT left)
      file(REMOVE_RECURSE "${kit}/${folder}")
    endif()
  endforeach()
  file(COPY_FILE "${KIT_README}" "${kit}/README.txt")
endfunction()

# THIRD-PARTY-NOTICES of TREE into OUT, from the link maps; what each file
# holds also into RECORD (for the bill of materials of the signed tree).
function(notices tree out record)
  cmake_parse_arguments(N "" "PRODUCT" "" ${ARGN})
  if(NOT N_PRODUCT)
    set(N_PRODUCT "${PRODUCT}")
  endif()
  run("${PYTHON}" "${PACKAGING_DIR}/release_notices.py" --programs "${LINK_MAPS}"
      --notices-dir "${PACKAGING_DIR}/notices" --tree "${tree}" --product "${N_PRODUCT}"
      --out "${out}" --record "${record}" ${N_UNPARSED_ARGUMENTS})
endfunction()

# The section of CHANGELOG.md for this version ("## VERSION ..."): a release
# without its notes stops here.
function(changelog_section result)
  file(READ "${SOURCE_DIR}/CHANGELOG.md" changelog)
  string(REGEX MATCH "\n## \\[?${VERSION}[] ][^\n]*\n" heading "\n${changelog}")
  if(NOT heading)
    message(FATAL_ERROR "CHANGELOG.md has no section \"## ${VERSION}\": "
                        "write the release notes first")
  endif()
  set(${result} "${heading}" PARENT_SCOPE)
endfunction()

signing_mode(mode)
if(NOT WINE OR NOT WINEBOOT OR NOT WINESERVER)
  message(FATAL_ERROR "the release starts its programs under Wine before it sums them: "
                      "wine not found (Debian: apt-get install wine wine64)")
endif()
# A ready Wine prefix may be given (-DSMOKE_PREFIX=dir); else one is made.
set(smoke_prefix "")
if(SMOKE_PREFIX)
  set(smoke_prefix "-DPREFIX=${SMOKE_PREFIX}")
endif()
changelog_section(notes)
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

# The installation tree as the ZIP and the installer hold it: with the engine
# of ENGINE_DIR in place of the stand-ins when one is given.
set(stage "${WORK_DIR}/tree")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}/${NAME}")
if(ENGINE_DIR)
  take_engine("${stage}/${NAME}")
endif()
# The front-ends kit: the same tree without the engine's files, with a guide
# that says what it is.
set(kit_stage "${WORK_DIR}/kit")
make_kit("${stage}/${NAME}" "${kit_stage}/${KIT_NAME}")
# What other projects' code each file holds, read from the link maps before a
# signature changes the files' bytes: the notices of the tree (the ZIP's and
# the installer's, with what the installer adds: its uninstaller, NSIS's
# code), and of the kit (which has no installer).
notices("${stage}/${NAME}" "${stage}/${NAME}/THIRD-PARTY-NOTICES" "${WORK_DIR}/tree.json"
        --installer-programs "${INSTALLER_LINK_MAPS}")
# The kit's title names the kit alone: it holds no engine, whichever the tree has.
notices("${kit_stage}/${KIT_NAME}" "${kit_stage}/${KIT_NAME}/THIRD-PARTY-NOTICES"
        "${WORK_DIR}/kit.json" PRODUCT "Vek ${VERSION} front-ends kit")
if(mode)
  sign_tree(${mode} "${stage}/${NAME}" "${signatures}/${NAME}")
  sign_tree(${mode} "${kit_stage}/${KIT_NAME}" "${signatures}/${NAME}/front-ends-kit")
endif()
# The programs as they ship start, before anything is summed.
run("${CMAKE_COMMAND}" "-DTREE=${stage}/${NAME}" "-DWINE=${WINE}" "-DWINEBOOT=${WINEBOOT}"
    "-DWINESERVER=${WINESERVER}" "-DWORK=${WORK_DIR}/smoke" ${smoke_prefix}
    -P "${PACKAGING_DIR}/release_smoke.cmake")
date_tree("${stage}")
date_tree("${kit_stage}")
zip("${stage}" "${NAME}" "${RELEASE_DIR}/${NAME}.zip")
zip("${kit_stage}" "${KIT_NAME}" "${RELEASE_DIR}/${KIT_NAME}.zip")

# The debug files in the same folders, to unpack over the ZIP's tree (not the
# stand-ins' when the tree holds an engine).
set(debug_stage "${WORK_DIR}/debug")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component Debug --prefix "${debug_stage}/${NAME}")
if(ENGINE_DIR)
  foreach(file IN LISTS ENGINE_FILES)
    file(REMOVE "${debug_stage}/${NAME}/${file}.debug")
  endforeach()
endif()
zip("${debug_stage}" "${NAME}" "${RELEASE_DIR}/${NAME}-debug.zip")

# The sources of this release, as git tracks them, and the commit they are
# (with " with local changes" when a tracked file differs from it: a local
# build, which scripts/release.sh makes only when asked to).
run("${PYTHON}" "${PACKAGING_DIR}/release_source.py" --epoch ${EPOCH} --prefix "${SOURCE_NAME}"
    --out "${RELEASE_DIR}/${SOURCE_NAME}.tar.gz" --commit-out "${WORK_DIR}/commit.txt"
    "${SOURCE_DIR}")
file(STRINGS "${WORK_DIR}/commit.txt" commit LIMIT_COUNT 1)
if(commit MATCHES " ")
  message(WARNING "the sources have uncommitted changes: this is a local build, and its "
                  "bill of materials and source archive say so (${commit})")
endif()

# The installer installs the tree that the ZIP holds.
set(installer "${RELEASE_DIR}/${NAME}-setup.exe")
# The installer's own programs, staged, signed and dated like the tree's: its
# helper and the start of the uninstaller (Uninstall.exe in the installation).
set(installer_stage "${WORK_DIR}/installer-programs")
file(MAKE_DIRECTORY "${installer_stage}/installer")
file(COPY_FILE "${SETUP_HELPER}" "${installer_stage}/installer/VekSetupHelper.exe")
file(COPY_FILE "${UNINSTALL_START}" "${installer_stage}/installer/Uninstall.exe")
if(mode)
  sign_tree(${mode} "${installer_stage}" "${signatures}/${NAME}")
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

# The release notes and the licence, which the manifests point to.
file(COPY_FILE "${SOURCE_DIR}/CHANGELOG.md" "${RELEASE_DIR}/CHANGELOG.md")
file(COPY_FILE "${SOURCE_DIR}/LICENSE" "${RELEASE_DIR}/LICENSE")

set(sbom "${NAME}.spdx.json")
set(published "${NAME}.zip" "${KIT_NAME}.zip" "${NAME}-debug.zip" "${NAME}-setup.exe"
              "${SOURCE_NAME}.tar.gz" "${sbom}" CHANGELOG.md LICENSE)
# The Windows Installer package of the same tree (msi.cmake adds it).
include("${PACKAGING_DIR}/msi.cmake")

# The bill of materials: every file of the ZIP's tree as it ships, the
# front-ends' and the engine's apart, what each holds of other projects (and
# the Debian packages those came from), the installers' own programs, the
# archives and the commit. Its names say whether the release holds the
# stand-ins.
set(sbom_options "")
foreach(package IN LISTS TOOLCHAIN_PACKAGES)
  list(APPEND sbom_options --package "${package}")
endforeach()
if(ENGINE_DIR)
  list(APPEND sbom_options --engine-dir "${ENGINE_DIR}")
endif()
if(DISTRO)
  list(APPEND sbom_options --distro "${DISTRO}")
endif()
if(commit)
  list(APPEND sbom_options --commit "${commit}")
endif()
set(package_name "Vek")
set(purl "pkg:generic/vek@${VERSION}")
if(STANDIN_ENGINE)
  set(package_name "Vek (stand-in engine)")
  set(purl "pkg:generic/vek-standin-engine@${VERSION}")
endif()
run("${PYTHON}" "${PACKAGING_DIR}/release_notices.py" --notices-dir "${PACKAGING_DIR}/notices"
    --tree "${stage}/${NAME}" --product "${PRODUCT}" --from-record "${WORK_DIR}/tree.json"
    --sbom "${RELEASE_DIR}/${sbom}" --name "${NAME}" --package-name "${package_name}"
    --purl "${purl}"
    --version "${VERSION}" --epoch ${EPOCH} --supplier "${PUBLISHER}"
    --project-url "${PROJECT_URL}" --license "${LICENSE}" ${sbom_options}
    --artefact "${RELEASE_DIR}/${NAME}.zip" --artefact "${RELEASE_DIR}/${NAME}-setup.exe"
    --artefact "${RELEASE_DIR}/${NAME}.msi" --artefact "${RELEASE_DIR}/${KIT_NAME}.zip"
    --artefact "${RELEASE_DIR}/${NAME}-debug.zip"
    --artefact "${RELEASE_DIR}/${SOURCE_NAME}.tar.gz")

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
# Signed with GnuPG when a key is given (VEK_SIGN_SUMS: its id or e-mail
# address, in the caller's keyring): SHA256SUMS.asc, checked with
#   gpg --verify SHA256SUMS.asc SHA256SUMS
set(sums_key "$ENV{VEK_SIGN_SUMS}")
if(NOT sums_key STREQUAL "")
  find_program(GPG gpg)
  if(NOT GPG)
    message(FATAL_ERROR "VEK_SIGN_SUMS needs GnuPG: apt-get install gnupg")
  endif()
  execute_process(COMMAND "${GPG}" --batch --yes --local-user "${sums_key}" --armor
                          --detach-sign --output "${RELEASE_DIR}/SHA256SUMS.asc"
                          "${RELEASE_DIR}/SHA256SUMS"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "signing SHA256SUMS with the key ${sums_key} failed (${rc}):\n${out}")
  endif()
endif()

set(manifest_options "")
foreach(flag STANDIN_ENGINE PRE_RELEASE PUBLISH)
  if(${flag})
    string(TOLOWER "--${flag}" option)
    string(REPLACE "_" "-" option "${option}")
    list(APPEND manifest_options "${option}")
  endif()
endforeach()
run("${PYTHON}" "${PACKAGING_DIR}/release_manifests.py" --sums "${RELEASE_DIR}/SHA256SUMS"
    --out "${RELEASE_DIR}" --name "${NAME}" --version "${VERSION}" --date "${VERSION_DATE}"
    --publisher "${PUBLISHER}" --project-url "${PROJECT_URL}" --download-url "${DOWNLOAD_URL}"
    --winget-id "${WINGET_ID}" --scoop-name "${SCOOP_NAME}" --description "${DESCRIPTION}"
    --license "${LICENSE}" --copyright "${COPYRIGHT}" --product "${PRODUCT}"
    --changelog "${RELEASE_DIR}/CHANGELOG.md" ${manifest_options} ${msi_manifest_options})
file(RENAME "${RELEASE_DIR}" "${final_release_dir}")
message(STATUS "release in ${final_release_dir} (check with: sha256sum -c SHA256SUMS)")
