# Starts the programs of an installation tree under Wine, as the release does
# before it sums anything: each engine front-end starts and meets an engine of
# its own version, and `Vek CMD --help` answers.
#   cmake -DTREE=dir -DWINE=wine -DWINEBOOT=wineboot -DWINESERVER=wineserver
#         -DWORK=dir [-DPREFIX=ready-prefix] -P release_smoke.cmake
# Without PREFIX a prefix is made in WORK (about 15 s) and removed afterwards.
cmake_minimum_required(VERSION 3.25)
foreach(variable TREE WINE WINEBOOT WINESERVER WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "the smoke test of the release needs ${variable} "
                        "(Wine: apt-get install wine)")
  endif()
endforeach()
if(NOT EXISTS "${TREE}/bin/Vek.exe")
  message(FATAL_ERROR "no installation tree at ${TREE}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(own_prefix FALSE)
if(NOT PREFIX)
  set(PREFIX "${WORK}/prefix")
  set(own_prefix TRUE)
endif()
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "winedbg.exe=d;mscoree=d;mshtml=d;winemenubuilder.exe=d")
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{HOME} "${WORK}/home")
unset(ENV{DISPLAY})

# Wine's server and the services its first program starts hold whatever
# standard handles they are given: give them none of ours.
function(quiet_wine)
  execute_process(COMMAND sh -c "\"$@\" </dev/null >/dev/null 2>&1" sh ${ARGN}
                  RESULT_VARIABLE rc TIMEOUT 120)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

# A prefix of its own is made and checked: on a loaded machine wineboot now and
# then leaves one without its system files (every program then fails with
# "could not load kernel32.dll", c0000135), which says nothing of the tree. Such
# a prefix is removed and made again, three times at the most.
foreach(attempt 1 2 3)
  if(own_prefix)
    quiet_wine("${WINEBOOT}" -i)
  endif()
  quiet_wine("${WINESERVER}" -p30)
  quiet_wine("${WINE}" cmd /c exit 0)
  if(rc EQUAL 0 OR NOT own_prefix)
    break()
  endif()
  message(STATUS "the Wine prefix ${PREFIX} did not start a program (${rc}): made again")
  quiet_wine("${WINESERVER}" -k)
  file(REMOVE_RECURSE "${PREFIX}")
endforeach()

set(failures "")
# run(NAME EXPECTED-TEXT PROGRAM ARGS...): the program, its status 0 and the
# text in what it wrote; its output goes to files (never pipes, see above).
function(run name expected program)
  string(REPLACE "\\" "/" path "${TREE}/${program}")
  execute_process(COMMAND "${WINE}" "${path}" ${ARGN} INPUT_FILE "${WORK}/empty.vek"
                  OUTPUT_FILE "${WORK}/${name}.out" ERROR_FILE "${WORK}/${name}.err"
                  RESULT_VARIABLE rc TIMEOUT 60)
  file(READ "${WORK}/${name}.out" out)
  file(READ "${WORK}/${name}.err" err)
  string(REPLACE ";" " " arguments "${ARGN}")
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${expected}")
    set(failures "${failures}\n  ${program} ${arguments}: status ${rc}, wrote:\n${out}${err}"
        PARENT_SCOPE)
  else()
    message(STATUS "started: ${program} ${arguments}")
  endif()
endfunction()

file(WRITE "${WORK}/empty.vek" "")
# Each engine front-end loads the engine and checks its version before the
# engine reads the options: a status 0 is an engine of the front-ends' version.
run(vekterm "." bin/x64/Vekterm.exe --version)
run(vekgui "" bin/x64/Vekgui.exe --version)
run(vekscript "" bin/Vekscript.exe "Z:${WORK}/empty.vek")
run(vek "." bin/Vek.exe --version)
run(cmd_help "Vek CMD" bin/Vek.exe CMD --help)

if(own_prefix)
  quiet_wine("${WINESERVER}" -k)
  file(REMOVE_RECURSE "${PREFIX}")
endif()
if(failures)
  message(FATAL_ERROR "the programs of ${TREE} do not start:${failures}")
endif()
