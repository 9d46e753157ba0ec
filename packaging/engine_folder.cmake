# The engine folder (VEK_ENGINE_DIR) checked at configure, so that a folder
# unfit for a release stops it before the build rather than after it: its
# libraries there, 64-bit, with export tables, not this project's stand-ins,
# and no file where the front-ends install one (engine_folder.py). The names
# that the programs import are known once they are linked: the release checks
# them (release.cmake), and the folder again against the tree it packs.
if(NOT VEK_ENGINE_DIR)
  return()
endif()
# What the front-ends put into the tree, as far as configure knows it: each
# shipped program in the folders programs go to, the files of the tree's top
# and of etc and share, and what the installer adds.
set(front_end_files LICENSE README.txt THIRD-PARTY-NOTICES Uninstall.exe Uninstall.dat
                    bin/Vek.exe bin/Vekscript.exe etc/Vekcmd_environ share/Vek/REMOVE.Vek)
get_property(shipped GLOBAL PROPERTY VEK_SHIPPED)
foreach(target IN LISTS shipped)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    continue()
  endif()
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  list(APPEND front_end_files bin/${output}.exe ${VEK_ARCH_DIR}/${output}.exe)
endforeach()
set(arguments --engine-dir "${VEK_ENGINE_DIR}")
foreach(file IN LISTS VEK_ENGINE_FILES)
  list(APPEND arguments --library ${file})
endforeach()
foreach(file IN LISTS front_end_files)
  list(APPEND arguments --front-end-file ${file})
endforeach()
execute_process(COMMAND ${VEK_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/engine_folder.py ${arguments}
                RESULT_VARIABLE rc ERROR_VARIABLE faults)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${faults}VEK_ENGINE_DIR is not an engine this release can hold: "
                      "give the engine's own folder, or none for the stand-ins")
endif()
