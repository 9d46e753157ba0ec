# Fails unless each program imports only kernel32 and the C runtime at start:
# shell32, ole32 and user32 are loaded on the paths that need them.
#   cmake -DOBJDUMP=... -DPROGRAMS=a.exe|b.exe -P check_imports.cmake
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  foreach(name IN LISTS names)
    string(REPLACE "DLL Name: " "" dll "${name}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt)\\.dll$")
      message(FATAL_ERROR "${program} imports ${dll} at start")
    endif()
  endforeach()
endforeach()
