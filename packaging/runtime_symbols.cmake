cmake_minimum_required(VERSION 3.25)
# No shipped program or library defines a symbol of the C++ or C runtimes
# itself: the runtimes stay as their makers ship them. Each link's map names
# every file the linker loaded; the project's own (named relative to the build
# folder, or inside it) are read with nm, and none may define a symbol of the
# C++ ABI (__cxa_*), the library's throw helpers (std::__throw_*), the POSIX
# thread library (pthread_*) or MinGW's printf family (__mingw_*printf). The
# terminate handler (__gnu_cxx::__verbose_terminate_handler) is the one
# replaced piece: it only changes what a crashing program prints
# (src/gnuwin32/terminate_handler.cpp). The library's templates that the
# project's code instantiates are the project's code, and are not looked at.
#   cmake -DNM=nm -DBUILD_DIR=dir "-DMAPS=a.map|b.map" -P runtime_symbols.cmake
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")

set(runtime_symbol "^(__cxa_|_ZSt[0-9]+__throw_|pthread_|__mingw_.*printf)")

# The project's files that the link of `map` loaded, as absolute paths.
function(project_inputs map result)
  file(STRINGS "${map}" loads REGEX "^LOAD ")
  set(inputs "")
  foreach(load IN LISTS loads)
    string(REGEX REPLACE "^LOAD " "" file "${load}")
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${BUILD_DIR}/${file}")
    endif()
    cmake_path(NORMAL_PATH file)
    cmake_path(IS_PREFIX BUILD_DIR "${file}" NORMALIZE inside)
    if(inside AND EXISTS "${file}")
      list(APPEND inputs "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  set(${result} "${inputs}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" maps "${MAPS}")
set(failures "")
set(checked 0)
foreach(map IN LISTS maps)
  if(NOT EXISTS "${map}")
    message(FATAL_ERROR "no link map ${map}: build the programs first")
  endif()
  project_inputs("${map}" inputs)
  if(NOT inputs)
    message(FATAL_ERROR "${map} names none of the project's files")
  endif()
  foreach(input IN LISTS inputs)
    math(EXPR checked "${checked} + 1")
    # Defined, external symbols: "file:member: address type name" (-A).
    run("${NM}" -A --defined-only --extern-only "${input}")
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES " [A-Za-z] ([^ ]+)$")
        continue()
      endif()
      set(symbol "${CMAKE_MATCH_1}")
      if(symbol MATCHES "${runtime_symbol}")
        cmake_path(GET map STEM linked)
        cmake_path(RELATIVE_PATH input BASE_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE from)
        string(APPEND failures "${linked}: ${symbol} from ${from}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "the project defines symbols of the runtimes:\n${failures}")
endif()
list(LENGTH maps count)
message(STATUS "${count} links, ${checked} of the project's files: no runtime symbol defined")
