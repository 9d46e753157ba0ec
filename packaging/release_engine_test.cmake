cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# The release with an engine of VEK_ENGINE_DIR. A folder that lacks a library,
# holds one that is not 64-bit, has no export table or is this project's
# stand-in, or would replace a file of the front-ends is refused at configure,
# before anything is built; and so is an address to publish that is the
# placeholder or not https. At release, a library that lacks an export the
# programs import, or any of the faults above, stops it before anything is
# made. A whole one goes into the ZIP and the installer under the main names,
# with its own files, a package of its own in the bill of materials, and
# never into the front-ends kit. (The stand-ins' libraries, copied with their
# stand-in mark changed, play an engine built elsewhere.)
#   cmake -DSETTINGS=release_settings.cmake -DWORK=dir -DENGINE=Vek.dll
#         -DGRAPHAPP=Vekgraphapp.dll -DLACKING=Vek.dll-without-an-export
#         -DTOOLCHAIN=toolchain.cmake -P release_engine_test.cmake
include("${SETTINGS}")
file(REMOVE_RECURSE "${WORK}")

# Changes the library at PATH with Python's STATEMENTS (data: its bytes; pe:
# where its PE header starts).
function(patch path statements)
  run("${PYTHON}" -c "import struct
with open(r'${path}', 'rb') as f: data = bytearray(f.read())
pe = struct.unpack_from('<I', data, 0x3c)[0]
${statements}
with open(r'${path}', 'wb') as f: f.write(data)")
endfunction()
# Not the stand-in any more: its version block's "stand-in engine" replaced.
set(not_standin "data[:] = data.replace('stand-in engine'.encode('utf-16-le'), 'outside engine '.encode('utf-16-le'))")

# An engine folder named FOLDER with the libraries given (not the stand-ins
# unless STANDIN is given) and the extra files.
function(engine folder engine graphapp)
  cmake_parse_arguments(E "STANDIN" "" "" ${ARGN})
  file(MAKE_DIRECTORY "${WORK}/${folder}/bin/x64")
  foreach(library "Vek|${engine}" "Vekgraphapp|${graphapp}")
    string(REPLACE "|" ";" library "${library}")
    list(GET library 0 name)
    list(GET library 1 built)
    if(NOT built)
      continue()
    endif()
    file(COPY_FILE "${built}" "${WORK}/${folder}/bin/x64/${name}.dll")
    if(NOT E_STANDIN)
      patch("${WORK}/${folder}/bin/x64/${name}.dll" "${not_standin}")
    endif()
  endforeach()
  foreach(extra IN LISTS E_UNPARSED_ARGUMENTS)
    get_filename_component(parent "${WORK}/${folder}/${extra}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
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

# This project configured with the options given, in one build folder that
# each case configures again (the compilers are looked at once).
function(configure result)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}/configure" -G Ninja
                          --toolchain "${TOOLCHAIN}" -DVEK_BUILD_TESTS=OFF ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${rc}" PARENT_SCOPE)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  set(said "${said}" PARENT_SCOPE)
endfunction()

engine(lacking_export "${LACKING}" "${GRAPHAPP}")
engine(no_toolkit "${ENGINE}" "")
engine(replaces_file "${ENGINE}" "${GRAPHAPP}" etc/Vekcmd_environ)
engine(replaces_uninstaller "${ENGINE}" "${GRAPHAPP}" Uninstall.exe)
engine(standin "${ENGINE}" "${GRAPHAPP}" STANDIN)
engine(no_exports "${ENGINE}" "${GRAPHAPP}")
# The export table's entry of the data directories (the optional header's
# 112th byte) emptied.
patch("${WORK}/no_exports/bin/x64/Vek.dll" "data[pe + 136:pe + 144] = bytes(8)")
engine(thirty_two_bit "${ENGINE}" "${GRAPHAPP}")
patch("${WORK}/thirty_two_bit/bin/x64/Vekgraphapp.dll" "data[pe + 4:pe + 6] = bytes([0x4c, 1])")
set(stand_in_said "bin/x64/Vek.dll is this project's stand-in, not an engine")
set(no_exports_said "bin/x64/Vek.dll has no export table")

# At configure: the faults that the folder shows without the programs.
set(configure_refusals "no_toolkit|holds no bin/x64/Vekgraphapp.dll"
    "standin|${stand_in_said}" "no_exports|${no_exports_said}"
    "thirty_two_bit|bin/x64/Vekgraphapp.dll is not a 64-bit [(]x86-64[)] Windows library"
    "replaces_file|holds etc/Vekcmd_environ, which the front-ends install")
foreach(case IN LISTS configure_refusals)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 folder)
  list(GET case 1 expected)
  configure(rc "-DVEK_ENGINE_DIR=${WORK}/${folder}" -DVEK_PUBLISH=OFF)
  if(rc EQUAL 0 OR NOT said MATCHES "${expected}" OR EXISTS "${WORK}/configure/build.ninja")
    message(FATAL_ERROR "configure took the engine ${folder}, or not with \"${expected}\" "
                        "(${rc}):\n${said}")
  endif()
endforeach()
# An address to publish from: not the placeholder, and https.
set(address_refusals
    "https://vek-project.example/download/4.6.0/|is the placeholder [(]a reserved example domain[)]"
    "http://downloads.vek.org/4.6.0/|is not an https:// address")
foreach(case IN LISTS address_refusals)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 address)
  list(GET case 1 expected)
  configure(rc -DVEK_ENGINE_DIR= -DVEK_PUBLISH=ON "-DVEK_DOWNLOAD_URL=${address}")
  if(rc EQUAL 0 OR NOT said MATCHES "${expected}" OR EXISTS "${WORK}/configure/build.ninja")
    message(FATAL_ERROR "configure took ${address} to publish, or not with \"${expected}\" "
                        "(${rc}):\n${said}")
  endif()
endforeach()
if(said MATCHES "placeholder")
  message(FATAL_ERROR "an http:// address is called a placeholder:\n${said}")
endif()

# At release: the same faults, and the names that the programs import.
set(refusals "lacking_export|lacks what the programs import: cmdlineoptions"
             "no_toolkit|holds no bin/x64/Vekgraphapp.dll"
             "standin|${stand_in_said}" "no_exports|${no_exports_said}"
             "replaces_file|holds etc/Vekcmd_environ, which the front-ends install"
             "replaces_uninstaller|holds Uninstall.exe, which the front-ends install")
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
# The kit is the same bytes whatever engine the release holds.
file(SHA256 "${BUILD_DIR}/release/${KIT_NAME}.zip" kit_with_standins)
file(SHA256 "${release}/${KIT_NAME}.zip" kit_with_engine)
if(NOT kit_with_engine STREQUAL kit_with_standins)
  file(READ "${kit}/THIRD-PARTY-NOTICES" kit_notices)
  message(FATAL_ERROR "the front-ends kit depends on the release's engine:\n${kit_notices}")
endif()
# The bill of materials: its own names, and the engine a package of its own
# (supplier and licence not asserted) holding the engine's files, which the
# front-ends' package does not.
set(sbom "${release}/${name}.spdx.json")
if(NOT EXISTS "${sbom}")
  message(FATAL_ERROR "no ${name}.spdx.json in the release with an engine")
endif()
file(READ "${sbom}" document)
string(JSON document_name GET "${document}" name)
string(JSON main_name GET "${document}" packages 0 name)
string(JSON main_id GET "${document}" packages 0 SPDXID)
if(NOT document_name STREQUAL name OR NOT main_name STREQUAL "Vek"
   OR NOT main_id STREQUAL "SPDXRef-Package-${name}")
  message(FATAL_ERROR "the bill of materials is named ${document_name}, ${main_name}, ${main_id}")
endif()
string(JSON count LENGTH "${document}" packages)
math(EXPR last "${count} - 1")
set(engine_id "")
foreach(i RANGE ${last})
  string(JSON package_name GET "${document}" packages ${i} name)
  if(package_name STREQUAL "Vek engine")
    string(JSON engine_id GET "${document}" packages ${i} SPDXID)
    foreach(field supplier licenseDeclared licenseConcluded)
      string(JSON value GET "${document}" packages ${i} ${field})
      if(NOT value STREQUAL "NOASSERTION")
        message(FATAL_ERROR "the engine's ${field} is asserted: ${value}")
      endif()
    endforeach()
  endif()
endforeach()
if(NOT engine_id)
  message(FATAL_ERROR "the bill of materials has no package of the engine")
endif()
set(engine_held "")
string(JSON count LENGTH "${document}" relationships)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON kind GET "${document}" relationships ${i} relationshipType)
  string(JSON holder GET "${document}" relationships ${i} spdxElementId)
  string(JSON held GET "${document}" relationships ${i} relatedSpdxElement)
  if(kind STREQUAL "CONTAINS" AND held MATCHES "^SPDXRef-File-")
    if(holder STREQUAL engine_id)
      list(APPEND engine_held "${held}")
    elseif(held MATCHES "Vek[.]dll|Vekgraphapp|base[.]vek")
      message(FATAL_ERROR "${holder} holds the engine's ${held}")
    endif()
  endif()
endforeach()
list(SORT engine_held)
set(expected_held SPDXRef-File-bin-x64-Vek.dll SPDXRef-File-bin-x64-Vekgraphapp.dll
                  SPDXRef-File-share-engine-base.vek)
if(NOT engine_held STREQUAL expected_held)
  message(FATAL_ERROR "the engine's package holds ${engine_held}")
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
