cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")
# Two releases of the same sources, made as two packagers would make them, are
# the same bytes: each from a copy of the sources without .git in a folder of
# its own (one with a blank and non-ASCII characters), one through
# scripts/release.sh, the other through the release presets, under other time
# zones, umasks and locales, and the second with the clock 17 days ahead
# (faketime; NO_FAKE_STAT=1 leaves the files' own dates alone, as a machine
# whose clock is wrong has them). Every file of the two release folders is
# compared.
#   cmake -DSOURCE_DIR -DWORK -DNAME=Vek-4.6.0-win64 -P reproducible_release.cmake

# The sources as a source package holds them: no .git, no build folders.
function(copy_sources to)
  file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
  file(MAKE_DIRECTORY "${to}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(\\.git|build.*|\\.|\\.\\.)$")
      file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${to}")
    endif()
  endforeach()
endfunction()

# Copies the sources into WORK/folder/Vek and makes their release there with
# the shell command, in the environment (ENV) and umask given, through the
# command line CLOCK when one is given.
function(release folder umask command)
  cmake_parse_arguments(R "" "" "ENV;CLOCK" ${ARGN})
  set(sources "${WORK}/${folder}/Vek")
  copy_sources("${sources}")
  set(log "${WORK}/${folder}/release.log")
  execute_process(
    COMMAND env ${R_ENV} CMAKE_BUILD_PARALLEL_LEVEL=4 ${R_CLOCK}
            sh -c "umask ${umask} && ${command}"
    WORKING_DIRECTORY "${sources}" RESULT_VARIABLE rc OUTPUT_FILE "${log}" ERROR_FILE "${log}")
  if(NOT rc EQUAL 0)
    file(READ "${log}" out)
    message(FATAL_ERROR "the release in ${sources} failed (${rc}):\n${out}")
  endif()
endfunction()


find_program(FAKETIME faketime)
if(NOT FAKETIME)
  message(FATAL_ERROR "faketime not found (Debian: apt-get install faketime)")
endif()

file(REMOVE_RECURSE "${WORK}")
release(one 022 scripts/release.sh ENV TZ=UTC LC_ALL=C.UTF-8)
release("zwei Vëk" 077 "cmake --preset release && cmake --build --preset release"
        ENV TZ=Pacific/Kiritimati LC_ALL=C LANG=C NO_FAKE_STAT=1 CLOCK ${FAKETIME} -f +17d)

set(first "${WORK}/one/Vek/build-release/release")
set(second "${WORK}/zwei Vëk/Vek/build-release/release")
sorted_files("${first}" first_files)
sorted_files("${second}" second_files)
if(NOT first_files STREQUAL second_files)
  message(FATAL_ERROR "the releases hold other files:\n  ${first_files}\n  ${second_files}")
endif()
string(REGEX REPLACE "^(Vek-[^-]+)-.*$" "\\1" base "${NAME}")
foreach(expected SHA256SUMS ${NAME}.zip ${NAME}-debug.zip ${NAME}-setup.exe ${NAME}.msi
                 ${base}-win64-front-ends.zip ${base}-src.tar.gz ${NAME}.spdx.json CHANGELOG.md)
  if(NOT expected IN_LIST first_files)
    message(FATAL_ERROR "no ${expected} in the release: ${first_files}")
  endif()
endforeach()
set(differing "")
foreach(file IN LISTS first_files)
  file(SHA256 "${first}/${file}" one)
  file(SHA256 "${second}/${file}" two)
  if(NOT one STREQUAL two)
    list(APPEND differing "${file}")
  endif()
endforeach()
file(READ "${first}/SHA256SUMS" first_sums)
file(READ "${second}/SHA256SUMS" second_sums)
if(differing)
  message(FATAL_ERROR "differ between the two releases: ${differing}\n"
                      "${first}:\n${first_sums}${second}:\n${second_sums}")
endif()
message(STATUS "the same ${first_files} in both releases; SHA256SUMS of\n"
               "${first}:\n${first_sums}${second}:\n${second_sums}")
