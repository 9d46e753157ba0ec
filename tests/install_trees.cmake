# Lays out fresh installation trees with `cmake --install`, one per home.
foreach(home "Vek" "Vek Home" "Vëk-Jürgen")
  file(REMOVE_RECURSE "${TREES}/${home}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${TREES}/${home}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing into ${TREES}/${home} failed: ${rc}")
  endif()
endforeach()
