# wine-run given a test program that was never built: it says so, with what
# builds it, and fails, where Wine alone ends with a bare c0000135.
#   cmake -DWINE_RUN=build/wine-run -DPROGRAM=build/tests/never_built.exe -P not_built_message.cmake
execute_process(COMMAND ${WINE_RUN} ${PROGRAM} --gtest_list_tests RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a program that was not built ran with status 0: ${out}${err}")
endif()
string(FIND "${err}" "not built: ${PROGRAM}: run cmake --build " at)
if(NOT at EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "expected \"not built: ${PROGRAM}: run cmake --build ...\", got:\n${out}${err}")
endif()
