# Fails when a source of the process layer includes a header of its own
# project that lies outside this folder, the shared pieces (common/) and the
# startup library (STARTUP_DIRS names all but this folder): the process
# layer knows nothing of the command path (dispatch/) or of the programs'
# entries. Headers in angle brackets are the system's, the standard library's
# and third parties'. The layer's tests may use the test harness.
#   cmake -DPROCESS_DIR=... -DSTARTUP_DIRS=a|b -P check_includes.cmake
string(REPLACE "|" ";" startup_dirs "${STARTUP_DIRS}")
file(GLOB sources ${PROCESS_DIR}/*.cpp ${PROCESS_DIR}/*.h)
list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    set(found FALSE)
    if(NOT header MATCHES "[/\\\\]" AND EXISTS ${PROCESS_DIR}/${header})
      set(found TRUE)
    endif()
    foreach(dir IN LISTS startup_dirs)
      if(NOT header MATCHES "[/\\\\]" AND EXISTS ${dir}/${header})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      get_filename_component(name ${source} NAME)
      string(APPEND faults "\n  ${name} includes \"${header}\"")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "The process layer includes headers from outside process/, common/ and "
                      "the startup library:${faults}")
endif()
message(STATUS "${PROCESS_DIR}: its sources include only their own folder, the shared pieces "
               "and the startup library")
