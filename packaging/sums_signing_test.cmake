cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# SHA256SUMS signed with a throwaway GnuPG key (VEK_SIGN_SUMS): docs/RELEASING.md's
# command verifies it, and refuses a changed SHA256SUMS.
#   cmake -DSETTINGS=release_settings.cmake -DWORK=dir -P sums_signing_test.cmake
set(ENV{GNUPGHOME} "${WORK}/gnupg")
# The agent of an earlier run of this test, whose folder goes now, ends first.
execute_process(COMMAND gpgconf --kill gpg-agent OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/gnupg")
file(CHMOD "${WORK}/gnupg" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# A key without a passphrase (read from /dev/null), so that no prompt is asked for.
run(gpg --batch --pinentry-mode loopback --passphrase-file /dev/null
    --quick-gen-key "Vek release test <release@vek.test>" ed25519 sign never)
set(ENV{VEK_SIGN_SUMS} "release@vek.test")
run("${CMAKE_COMMAND}" "-DSETTINGS=${SETTINGS}" "-DRELEASE_DIR=${WORK}/release"
    "-DWORK_DIR=${WORK}/package" -P "${CMAKE_CURRENT_LIST_DIR}/release.cmake")
set(release "${WORK}/release")
if(NOT EXISTS "${release}/SHA256SUMS.asc")
  message(FATAL_ERROR "no SHA256SUMS.asc in ${release}")
endif()
# As docs/RELEASING.md says to check it.
execute_process(COMMAND gpg --verify SHA256SUMS.asc SHA256SUMS
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET WORKING_DIRECTORY "${release}")
string(REPEAT 0 64 no_sum)
file(APPEND "${release}/SHA256SUMS" "${no_sum}  evil.exe\n")
execute_process(COMMAND gpg --verify "${release}/SHA256SUMS.asc" "${release}/SHA256SUMS"
                RESULT_VARIABLE tampered OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0 OR tampered EQUAL 0)
  message(FATAL_ERROR "the signature does not tell SHA256SUMS from a changed one "
                      "(${rc}, ${tampered})")
endif()
# A key that is not there stops the release.
set(ENV{VEK_SIGN_SUMS} "nobody@vek.test")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${SETTINGS}" "-DRELEASE_DIR=${WORK}/bad"
                        "-DWORK_DIR=${WORK}/package" -P "${CMAKE_CURRENT_LIST_DIR}/release.cmake"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS "${WORK}/bad" OR NOT err MATCHES "signing SHA256SUMS")
  message(FATAL_ERROR "a release with a missing key did not stop (${rc}): ${err}")
endif()
execute_process(COMMAND gpgconf --kill gpg-agent OUTPUT_QUIET ERROR_QUIET)
