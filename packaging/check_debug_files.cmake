cmake_minimum_required(VERSION 3.25)
# The debug ZIP against an installation tree: every program and library of
# TREE names its debug file, the ZIP (unpacked into DEST) holds that file in the
# same folder with the same CodeView record, and the file maps the program's
# entry back to its source line.
# Its symbols also show that no program carries the C++ demangler.
#   cmake -DTREE -DDEBUG_ZIP -DDEST -DOBJCOPY -DOBJDUMP -DNM -DADDR2LINE
#         -P check_debug_files.cmake
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${DEBUG_ZIP}" WORKING_DIRECTORY "${DEST}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unpacking ${DEBUG_ZIP} failed: ${rc}")
endif()
file(GLOB top LIST_DIRECTORIES true "${DEST}/*")
list(LENGTH top folders)
if(NOT folders EQUAL 1)
  message(FATAL_ERROR "the debug ZIP should hold one folder: ${top}")
endif()

set(failures "")
file(GLOB_RECURSE files RELATIVE "${TREE}" "${TREE}/*.exe" "${TREE}/*.dll")
foreach(file IN LISTS files)
  set(link_bin "${DEST}/link.bin")
  file(REMOVE "${link_bin}")
  execute_process(COMMAND "${OBJCOPY}" "--dump-section" ".gnu_debuglink=${link_bin}"
                          "${TREE}/${file}" "${DEST}/scratch.out"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${link_bin}")
    string(APPEND failures "${file}: no link to a debug file\n")
    continue()
  endif()
  file(STRINGS "${link_bin}" link LIMIT_COUNT 1)
  get_filename_component(dir "${file}" DIRECTORY)
  set(debug "${top}/${dir}/${link}")
  if(NOT EXISTS "${debug}")
    string(APPEND failures "${file}: its debug file ${dir}/${link} is not in the debug ZIP\n")
    continue()
  endif()
  # Debuggers and crash tools match a program to its debug file by the
  # CodeView record (the build id) that both carry.
  execute_process(COMMAND "${OBJDUMP}" -p "${TREE}/${file}" OUTPUT_VARIABLE program_headers)
  execute_process(COMMAND "${OBJDUMP}" -p "${debug}" OUTPUT_VARIABLE debug_headers)
  string(REGEX MATCH "format RSDS signature ([0-9a-f]+) age" program_id "${program_headers}")
  set(program_id "${CMAKE_MATCH_1}")
  string(REGEX MATCH "format RSDS signature ([0-9a-f]+) age" debug_id "${debug_headers}")
  set(debug_id "${CMAKE_MATCH_1}")
  if(NOT program_id)
    string(APPEND failures "${file}: no CodeView record\n")
  elseif(NOT program_id STREQUAL debug_id)
    string(APPEND failures "${file}: CodeView ${program_id}, its debug file's '${debug_id}'\n")
  endif()
  execute_process(COMMAND "${OBJDUMP}" -h "${debug}" OUTPUT_VARIABLE sections)
  if(NOT sections MATCHES "\\.debug_info" OR NOT sections MATCHES "\\.debug_line")
    string(APPEND failures "${file}: ${link} has no line tables\n")
    continue()
  endif()
  execute_process(COMMAND "${NM}" "${debug}" OUTPUT_VARIABLE symbols)
  # The runtime's verbose terminate handler would have pulled it in.
  if(symbols MATCHES "__cxa_demangle")
    string(APPEND failures "${file}: carries the C++ demangler\n")
  endif()
  # A crash address is read by its source line: the entry function's is.
  if(symbols MATCHES "([0-9a-f]+) T (main|WinMain)\n")
    set(entry "${CMAKE_MATCH_2}")
    execute_process(COMMAND "${ADDR2LINE}" -e "${debug}" "${CMAKE_MATCH_1}"
                    OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT where MATCHES "\\.cpp:[0-9]+")
      string(APPEND failures "${file}: ${entry} maps to '${where}', not to a source line\n")
    endif()
  endif()
endforeach()
file(REMOVE "${DEST}/link.bin" "${DEST}/scratch.out")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "debug files for: ${files}")
