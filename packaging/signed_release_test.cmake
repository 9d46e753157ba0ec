cmake_minimum_required(VERSION 3.25)
# A signed release, with a throwaway certificate authority and code-signing
# certificate made here by openssl:
# - every program and library in the ZIP and the installer verify against the
#   authority (osslsigncode verify -CAfile);
# - neither the key nor any piece of it is in the release, the release's work
#   folder or what the release printed;
# - its published signatures, attached to an unsigned build of the same
#   programs, give the same release byte for byte;
# - the signed installer and Windows Installer package install under Wine (in a prefix of its own), and the
#   installed programs and Uninstall.exe verify.
#   cmake -DSETTINGS=release_settings.cmake -DWORK=dir -DWINE_RUN=wine-run
#         -DPREFIX=wineprefix-signing -DPREFIX_NAME=signing -P signed_release_test.cmake
include("${SETTINGS}")
find_program(OPENSSL openssl REQUIRED)
find_program(OSSLSIGNCODE osslsigncode REQUIRED)

include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")

function(make_certificates keys)
  file(MAKE_DIRECTORY "${keys}")
  file(WRITE "${keys}/openssl.cnf" [[
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Vek Throwaway Test Authority
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
]])
  run("${OPENSSL}" req -x509 -newkey rsa:2048 -nodes -days 30 -config "${keys}/openssl.cnf"
      -extensions authority -keyout "${keys}/authority.key" -out "${keys}/authority.pem")
  run("${OPENSSL}" req -newkey rsa:2048 -nodes -subj "/CN=Vek Throwaway Test Signer"
      -keyout "${keys}/signer.key" -out "${keys}/signer.csr")
  run("${OPENSSL}" x509 -req -days 30 -in "${keys}/signer.csr" -CA "${keys}/authority.pem"
      -CAkey "${keys}/authority.key" -CAcreateserial -extfile "${keys}/openssl.cnf"
      -extensions signer -out "${keys}/signer.pem")
  file(READ "${keys}/signer.pem" signer)
  file(READ "${keys}/authority.pem" authority)
  file(WRITE "${keys}/chain.pem" "${signer}${authority}")
endfunction()

# Makes the release into WORK/<name> with the environment given (VAR=value...).
function(release name)
  run("${CMAKE_COMMAND}" -E env ${ARGN} "${CMAKE_COMMAND}" "-DSETTINGS=${SETTINGS}"
      "-DRELEASE_DIR=${WORK}/${name}" "-DWORK_DIR=${WORK}/${name}-work"
      -P "${PACKAGING_DIR}/release.cmake")
  file(WRITE "${WORK}/${name}.log" "${output}")
endfunction()

function(expect_verifies file)
  execute_process(COMMAND "${OSSLSIGNCODE}" verify -CAfile "${WORK}/keys/authority.pem" -in "${file}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Signature verification: ok")
    message(SEND_ERROR "${file} does not verify (${rc}):\n${out}")
  endif()
endfunction()

function(expect_tree_verifies tree)
  file(GLOB_RECURSE programs "${tree}/*.exe" "${tree}/*.dll")
  list(LENGTH programs count)
  if(count LESS 11)
    message(FATAL_ERROR "only ${count} programs and libraries below ${tree}")
  endif()
  foreach(program IN LISTS programs)
    expect_verifies("${program}")
  endforeach()
endfunction()

# No line of the key's PEM body, nor its header, in the files below the given
# folders, or in the given files.
function(expect_no_key)
  file(STRINGS "${WORK}/keys/signer.key" key_lines REGEX "^[A-Za-z0-9+/=]+$")
  set(files "")
  foreach(place IN LISTS ARGN)
    if(IS_DIRECTORY "${place}")
      file(GLOB_RECURSE below "${place}/*")
      list(APPEND files ${below})
    else()
      list(APPEND files "${place}")
    endif()
  endforeach()
  foreach(file IN LISTS files)
    file(STRINGS "${file}" texts)
    foreach(line IN LISTS key_lines ITEMS "PRIVATE KEY")
      string(FIND "${texts}" "${line}" at)
      if(NOT at EQUAL -1)
        message(SEND_ERROR "the signing key is in ${file}")
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

function(expect_same_files first second)
  sorted_files("${first}" first_files)
  sorted_files("${second}" second_files)
  if(NOT first_files STREQUAL second_files)
    message(FATAL_ERROR "${first}: ${first_files}\n${second}: ${second_files}")
  endif()
  foreach(file IN LISTS first_files)
    file(SHA256 "${first}/${file}" one)
    file(SHA256 "${second}/${file}" two)
    if(NOT one STREQUAL two)
      message(SEND_ERROR "${file} differs between ${first} and ${second}")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE "${WORK}")
make_certificates("${WORK}/keys")
set(keys "${WORK}/keys")

release(signed "VEK_SIGN_CERT=${keys}/chain.pem" "VEK_SIGN_KEY=${keys}/signer.key")
set(signed "${WORK}/signed")
foreach(file "${NAME}.zip" "${NAME}-debug.zip" "${NAME}-setup.exe" "${NAME}.msi"
             "${NAME}-signatures.zip")
  if(NOT EXISTS "${signed}/${file}")
    message(FATAL_ERROR "no ${file} in the signed release")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}/unpacked")
run("${CMAKE_COMMAND}" -E chdir "${WORK}/unpacked" "${CMAKE_COMMAND}" -E tar xf "${signed}/${NAME}.zip")
expect_tree_verifies("${WORK}/unpacked/${NAME}")
expect_verifies("${signed}/${NAME}-setup.exe")
expect_verifies("${signed}/${NAME}.msi")
# The package's custom action, as the package holds it.
expect_verifies("${WORK}/signed-work/msi-programs/msi/VekMsiActions.dll")
expect_no_key("${signed}" "${WORK}/signed-work" "${WORK}/signed.log")

# A rebuilder's release: the published signatures on this build's own files.
release(attached "VEK_SIGNATURES=${signed}/${NAME}-signatures.zip"
        "VEK_SIGN_CA_FILE=${keys}/authority.pem")
expect_same_files("${signed}" "${WORK}/attached")

# The signed installer installs, and what it installs is signed.
set(windows_dir "C:\\VekSigned")
set(installed "${PREFIX}/drive_c/VekSigned")
file(REMOVE_RECURSE "${installed}")
# Debian's Wine prefix says it is Windows 7, which the installer refuses: the
# installer alone is told it runs on Windows 10.
run("${CMAKE_COMMAND}" -E env "VEK_TEST_PREFIX=${PREFIX_NAME}" "${WINE_RUN}" reg add
    "HKCU\\Software\\Wine\\AppDefaults\\${NAME}-setup.exe" /v Version /d win10 /f)
run("${CMAKE_COMMAND}" -E env "VEK_TEST_PREFIX=${PREFIX_NAME}"
    "${WINE_RUN}" "${signed}/${NAME}-setup.exe" /S /CurrentUser "/D=${windows_dir}")
if(NOT EXISTS "${installed}/Uninstall.exe" OR NOT EXISTS "${installed}/LICENSE")
  message(FATAL_ERROR "the signed installer installed no Uninstall.exe and LICENSE in ${installed}")
endif()
expect_verifies("${installed}/Uninstall.exe")
expect_tree_verifies("${installed}/bin")

# The signed package installs through msiexec, and what it installs is signed.
set(msi_installed "${PREFIX}/drive_c/VekSignedMsi")
file(REMOVE_RECURSE "${msi_installed}")
# msiexec takes the package by its Windows name (a name starting with / is an option).
string(REPLACE "/" "\\" signed_msi "Z:${signed}/${NAME}.msi")
run("${CMAKE_COMMAND}" -E env "VEK_TEST_PREFIX=${PREFIX_NAME}" "${WINE_RUN}" msiexec /i
    "${signed_msi}" /qn "INSTALLDIR=C:\\VekSignedMsi" ADDTOPATH=0)
expect_tree_verifies("${msi_installed}/bin")
run("${CMAKE_COMMAND}" -E env "VEK_TEST_PREFIX=${PREFIX_NAME}" "${WINE_RUN}" msiexec /x
    "${signed_msi}" /qn)
