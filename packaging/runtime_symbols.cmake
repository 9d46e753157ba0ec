cmake_minimum_required(VERSION 3.25)
# What the shipped programs and libraries took from the runtimes, read from
# each link's map (NAME.map beside the file).
#
# With NM (GNU ld's maps and GCC's objects): no shipped file defines a symbol
# of the C++ or C runtimes itself, so that the runtimes stay as their makers
# ship them. The map names every file the linker loaded; the project's own
# (named relative to the build folder, or inside it) are read with nm, and
# none may define a symbol of the C++ ABI (__cxa_*), the library's throw
# helpers (std::__throw_*), the POSIX thread library (pthread_*) or MinGW's
# printf family (__mingw_*printf). The terminate handler
# (__gnu_cxx::__verbose_terminate_handler) is the one replaced piece: it only
# changes what a crashing program prints (src/gnuwin32/terminate_handler.cpp).
# The library's templates that the project's code instantiates are the
# project's code, and are not looked at.
#
# With COOKIES=ON (either linker's map): every shipped file and each of the
# installer's own programs has stack cookies, that is its link took
# __stack_chk_guard and __stack_chk_fail from GCC's libssp. A file compiled
# without them (a flag lost on the way, a packager's -fno-stack-protector)
# references neither.
#   cmake [-DNM=nm] [-DCOOKIES=ON] -DBUILD_DIR=dir -DSHIPPED=link_maps.txt
#         [-DINSTALLER=installer_link_maps.txt] -P runtime_symbols.cmake
# (the lists name a file a line, "NAME|file" in the installer's; its map is
# the file's name with .map)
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

# The maps of the files that the list names, one a line.
function(maps_of list result)
  file(STRINGS "${list}" lines)
  set(maps "")
  foreach(line IN LISTS lines)
    # name|path, and for a file of the Windows Installer package |msi after it
    string(REGEX REPLACE "^[^|]*\\|([^|]*).*$" "\\1" file "${line}")
    if(file)
      list(APPEND maps "${file}.map")
    endif()
  endforeach()
  set(${result} "${maps}" PARENT_SCOPE)
endfunction()

# Appends to `failures` the runtime symbols that the project's files of the
# link of `map` define.
function(check_defined map)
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
  set(checked ${checked} PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Appends to `failures` the map when its link took no stack cookie from
# libssp. GNU ld names the member as libssp.a(ssp.o) in the list of archive
# members it included; lld's map in Microsoft's form names libssp:ssp.o
# beside each symbol.
function(check_cookies map)
  file(READ "${map}" text)
  foreach(symbol __stack_chk_guard __stack_chk_fail)
    if(NOT text MATCHES "${symbol}")
      cmake_path(GET map STEM linked)
      string(APPEND failures "${linked}: no ${symbol} (no stack cookies)\n")
    endif()
  endforeach()
  if(NOT text MATCHES "libssp(\\.a\\(|:)ssp\\.o")
    cmake_path(GET map STEM linked)
    string(APPEND failures "${linked}: libssp's ssp.o not linked\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

maps_of("${SHIPPED}" shipped)
set(installer "")
if(INSTALLER)
  maps_of("${INSTALLER}" installer)
endif()
if(NOT shipped)
  message(FATAL_ERROR "${SHIPPED} names no file")
endif()
foreach(map IN LISTS shipped installer)
  if(NOT EXISTS "${map}")
    message(FATAL_ERROR "no link map ${map}: build the programs first")
  endif()
endforeach()
set(failures "")
set(checked 0)
set(said "")
if(NM)
  foreach(map IN LISTS shipped)
    check_defined("${map}")
  endforeach()
  list(LENGTH shipped count)
  list(APPEND said "${count} links, ${checked} of the project's files: no runtime symbol defined")
endif()
if(COOKIES)
  foreach(map IN LISTS shipped installer)
    check_cookies("${map}")
  endforeach()
  list(LENGTH shipped count)
  list(LENGTH installer installer_count)
  list(APPEND said "stack cookies in ${count} shipped links and ${installer_count} of the installer's")
endif()
if(failures)
  message(FATAL_ERROR "the runtimes as linked:\n${failures}")
endif()
if(NOT said)
  message(FATAL_ERROR "nothing to check: give NM or COOKIES=ON")
endif()
list(JOIN said "; " said)
message(STATUS "${said}")
