cmake_minimum_required(VERSION 3.25)
# Fails unless each program imports only kernel32 and the C runtime at start:
# shell32, ole32 and user32 are loaded on the paths that need them. The one
# other import allowed is the stack cookie's: GCC's libssp draws it from
# CryptGenRandom before main (advapi32's CryptAcquireContextA, CryptGenRandom
# and CryptReleaseContext, and nothing else of advapi32).
#   cmake -DOBJDUMP=... -DPROGRAMS=a.exe|b.exe -P check_imports.cmake
set(cookie_imports CryptAcquireContextA CryptGenRandom CryptReleaseContext)
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${program}")
  endif()
  # Each DLL's block: its name, a heading, then a line a function, up to a
  # blank line.
  string(REGEX MATCHALL "DLL Name: [^\n]+\n[^\n]*\n([^\n]+\n)*" blocks "${dump}")
  foreach(block IN LISTS blocks)
    string(REGEX MATCH "^DLL Name: ([^\n]+)" name "${block}")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    if(dll MATCHES "^(kernel32|msvcrt)\\.dll$")
      continue()
    endif()
    if(NOT dll STREQUAL "advapi32.dll")
      message(FATAL_ERROR "${program} imports ${dll} at start")
    endif()
    string(REGEX MATCHALL "[^ \t\n]+\n" functions "${block}")
    list(POP_FRONT functions)  # the name's line
    list(POP_FRONT functions)  # the heading
    foreach(function IN LISTS functions)
      string(STRIP "${function}" function)
      if(NOT function IN_LIST cookie_imports)
        message(FATAL_ERROR "${program} imports ${function} of ${dll} at start")
      endif()
    endforeach()
  endforeach()
endforeach()
