cmake_minimum_required(VERSION 3.25)
# Signs one program, library, installer or uninstaller in place (Authenticode,
# SHA-256, with Debian's osslsigncode), or puts a signature made before back on it.
#   cmake -DMODE=sign -DFILE=f -DSIGNATURE=f.sig [-DDESCRIPTION=text] [-DURL=url]
#         -P sign_file.cmake
#     signs FILE with the certificate (chain included) and key whose PEM files
#     VEK_SIGN_CERT and VEK_SIGN_KEY name (VEK_SIGN_PASSWORD_FILE: a file
#     holding the key's password; VEK_SIGN_TIMESTAMP_URL: an RFC 3161
#     time-stamping server) and writes the detached signature into SIGNATURE;
#   cmake -DMODE=attach -DFILE=f -DSIGNATURE=f.sig -P sign_file.cmake
#     attaches SIGNATURE, which must sign exactly these bytes, to FILE;
#     osslsigncode checks the signature's chain against the system's
#     certificates, or against VEK_SIGN_CA_FILE's (PEM) when that is set.
# The key and its password reach osslsigncode as file names only: neither is
# written anywhere, and osslsigncode's own output is shown only on failure.
find_program(OSSLSIGNCODE osslsigncode)
if(NOT OSSLSIGNCODE)
  message(FATAL_ERROR "osslsigncode not found: install Debian's osslsigncode (scripts/setup-debian.sh)")
endif()
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "nothing to sign at ${FILE}")
endif()

function(osslsigncode)
  execute_process(COMMAND "${OSSLSIGNCODE}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "osslsigncode ${ARGV0} failed (${rc}) for ${FILE}:\n${out}")
  endif()
endfunction()

set(signed "${FILE}.signed")
file(REMOVE "${signed}")
if(MODE STREQUAL "sign")
  foreach(variable VEK_SIGN_CERT VEK_SIGN_KEY)
    if(NOT EXISTS "$ENV{${variable}}")
      message(FATAL_ERROR "${variable} names no file")
    endif()
  endforeach()
  set(options -h sha256 -certs "$ENV{VEK_SIGN_CERT}" -key "$ENV{VEK_SIGN_KEY}")
  if(DEFINED ENV{VEK_SIGN_PASSWORD_FILE})
    list(APPEND options -readpass "$ENV{VEK_SIGN_PASSWORD_FILE}")
  endif()
  if(NOT "$ENV{VEK_SIGN_TIMESTAMP_URL}" STREQUAL "")
    list(APPEND options -ts "$ENV{VEK_SIGN_TIMESTAMP_URL}")
  endif()
  if(DESCRIPTION)
    list(APPEND options -n "${DESCRIPTION}")
  endif()
  if(URL)
    list(APPEND options -i "${URL}")
  endif()
  osslsigncode(sign ${options} -in "${FILE}" -out "${signed}")
  get_filename_component(signature_dir "${SIGNATURE}" DIRECTORY)
  file(MAKE_DIRECTORY "${signature_dir}")
  file(REMOVE "${SIGNATURE}")
  osslsigncode(extract-signature -in "${signed}" -out "${SIGNATURE}")
elseif(MODE STREQUAL "attach")
  if(NOT EXISTS "${SIGNATURE}")
    message(FATAL_ERROR "no signature for ${FILE} at ${SIGNATURE}")
  endif()
  set(options "")
  if(NOT "$ENV{VEK_SIGN_CA_FILE}" STREQUAL "")
    list(APPEND options -CAfile "$ENV{VEK_SIGN_CA_FILE}")
  endif()
  osslsigncode(attach-signature -sigin "${SIGNATURE}" ${options} -in "${FILE}" -out "${signed}")
else()
  message(FATAL_ERROR "MODE is sign or attach, not '${MODE}'")
endif()
file(RENAME "${signed}" "${FILE}")
