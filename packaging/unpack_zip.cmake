cmake_minimum_required(VERSION 3.25)
# Unpacks the ZIP afresh into DEST, as a user would unpack it anywhere.
#   cmake -DZIP=file.zip -DDEST=dir -P unpack_zip.cmake
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "no ZIP at ${ZIP}")
endif()
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP}" WORKING_DIRECTORY "${DEST}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unpacking ${ZIP} failed: ${rc}")
endif()
