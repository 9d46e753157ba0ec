cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# The release with an engine of VEK_ENGINE_DIR: one that lacks a library, an
# export the programs import, or that would replace a file of the front-ends
# stops the release before anything is made; a whole one goes into the ZIP
# and the installer under the main names, with its own files, and never into
# the front-ends kit. (The stand-ins' libraries, copied, play the engine.)
#   cmake -DSETTINGS=release_settings.cmake -DWORK=dir -DENGINE=Vek.dll
#         -DGRAPHAPP=Vekgraphapp.dll -DLACKING=Vek.dll-without-an-export
#         -P release_engine_test.cmake
include("${SETTINGS}")
file(REMOVE_RECURSE "${WORK}")

# An engine folder named FOLDER with the libraries given and the extra files.
function(engine folder engine graphapp)
  file(MAKE_DIRECTORY "${WORK}/${folder}/bin/x64")
  if(engine)
    file(COPY_FILE "${engine}" "${WORK}/${folder}/bin/x64/Vek.dll")
  endif()
  if(graphapp)
    file(COPY_FILE "${graphapp}" "${WORK}/${folder}/bin/x64/Vekgraphapp.dll")
  endif()
  foreach(extra IN LISTS ARGN)
    file(WRITE "${WORK}/${folder}/${extra}" "the engine's own\n")
  endforeach()
endfunction()

# The settings of this build with the engine of FOLDER.
function(release folder result)
  file(WRITE "${WORK}/${folder}.cmake"
       "include([[${SETTINGS}]])\n"
       "set(ENGINE_DIR [[${WORK}/${folder}]])\nset(STANDIN_ENGINE OFF)\n"
       "string(REPLACE \"-standin-engine\" \"\" NAME \"\${NAME}\")\n"
       "string(REPLACE \" (stand-in engine)\" \"\" PRODUCT \"\${PRODUCT}\")\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${WORK}/${folder}.cmake"
                          "-DRELEASE_DIR=${WORK}/${folder}-release"
                          "-DWORK_DIR=${WORK}/${folder}-work" -P "${PACKAGING_DIR}/release.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${rc}" PARENT_SCOPE)
  # CMake wraps its messages: one line of words.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  set(said "${said}" PARENT_SCOPE)
endfunction()

engine(lacking_export "${LACKING}" "${GRAPHAPP}")
engine(no_toolkit "${ENGINE}" "")
engine(replaces_file "${ENGINE}" "${GRAPHAPP}" etc/Vekcmd_environ)
set(refusals "lacking_export|lacks what the programs import: cmdlineoptions"
             "no_toolkit|holds no bin/x64/Vekgraphapp.dll"
             "replaces_file|holds etc/Vekcmd_environ, which the front-ends install")
foreach(case IN LISTS refusals)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 folder)
  list(GET case 1 expected)
  release(${folder} rc)
  if(rc EQUAL 0 OR NOT said MATCHES "${expected}" OR EXISTS "${WORK}/${folder}-release")
    message(FATAL_ERROR "the engine ${folder} was not refused with \"${expected}\" "
                        "(${rc}):\n${said}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}/whole/share/engine")
engine(whole "${ENGINE}" "${GRAPHAPP}" share/engine/base.vek)
# Bytes after the image (Windows loads it as before): not the files built here.
file(APPEND "${WORK}/whole/bin/x64/Vek.dll" "an engine built elsewhere")
file(APPEND "${WORK}/whole/bin/x64/Vekgraphapp.dll" "an engine built elsewhere")
release(whole rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the release with a whole engine failed (${rc}):\n${said}")
endif()
string(REPLACE "-standin-engine" "" name "${NAME}")
set(release "${WORK}/whole-release")
foreach(file "${name}.zip" "${name}-setup.exe" "${name}-debug.zip" "${KIT_NAME}.zip")
  if(NOT EXISTS "${release}/${file}")
    message(FATAL_ERROR "no ${file} in the release with an engine")
  endif()
endforeach()
file(GLOB standin_named "${release}/*standin*" "${release}/*/*StandIn*" "${release}/*/*standin*")
if(standin_named)
  message(FATAL_ERROR "a release with an engine named as a stand-in one: ${standin_named}")
endif()
foreach(zip "${name}" "${KIT_NAME}")
  file(MAKE_DIRECTORY "${WORK}/unpacked/${zip}")
  run("${CMAKE_COMMAND}" -E chdir "${WORK}/unpacked/${zip}" "${CMAKE_COMMAND}" -E tar xf
      "${release}/${zip}.zip")
endforeach()
set(tree "${WORK}/unpacked/${name}/${name}")
set(kit "${WORK}/unpacked/${KIT_NAME}/${KIT_NAME}")
foreach(file bin/x64/Vek.dll bin/x64/Vekgraphapp.dll share/engine/base.vek)
  if(NOT EXISTS "${tree}/${file}" OR EXISTS "${kit}/${file}")
    message(FATAL_ERROR "${file}: not in the ZIP, or in the kit")
  endif()
endforeach()
file(READ "${tree}/README.txt" guide)
file(READ "${kit}/README.txt" kit_guide)
if(guide MATCHES "NOT VEK'S ENGINE" OR NOT kit_guide MATCHES "FRONT-END PROGRAMS ALONE")
  message(FATAL_ERROR "the guides say the wrong thing:\n${guide}\n${kit_guide}")
endif()
file(READ "${tree}/THIRD-PARTY-NOTICES" notices)
if(NOT notices MATCHES "bin\\\\x64\\\\Vek.dll +not built with the front-ends")
  message(FATAL_ERROR "the notices claim the engine's library as built here:\n${notices}")
endif()
# The stand-ins' debug files are not the engine's.
file(MAKE_DIRECTORY "${WORK}/unpacked/debug")
run("${CMAKE_COMMAND}" -E chdir "${WORK}/unpacked/debug" "${CMAKE_COMMAND}" -E tar xf
    "${release}/${name}-debug.zip")
if(EXISTS "${WORK}/unpacked/debug/${name}/bin/x64/Vek.dll.debug"
   OR NOT EXISTS "${WORK}/unpacked/debug/${name}/bin/x64/Vekterm.exe.debug")
  message(FATAL_ERROR "the debug ZIP with an engine holds the stand-ins' debug files, "
                      "or not the programs'")
endif()
# The manifests: the pre-release's identifier, never the stand-ins'.
set(expected_id "${WINGET_ID}")
if(PRE_RELEASE)
  string(APPEND expected_id ".Pre-release")
endif()
if(NOT EXISTS "${release}/winget/${expected_id}.installer.yaml")
  file(GLOB made RELATIVE "${release}" "${release}/winget/*")
  message(FATAL_ERROR "no winget manifest of ${expected_id}: ${made}")
endif()
