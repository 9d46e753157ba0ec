cmake_minimum_required(VERSION 3.25)
# A packager's flags win over the project's: configured as a distribution
# would, every compile of a program takes the packager's optimisation last
# (GCC and clang take the last -O given) and link-time optimisation follows
# CMAKE_INTERPROCEDURAL_OPTIMIZATION; a build with the packager's flags links.
# Without them, the project's defaults hold. Either way the hardening stays
# (with lld, images marked for shadow stacks; stack cookies when asked for)
# unless the packager turns it off. And why a packager's flags go
# with CMAKE_BUILD_TYPE=None: with another build type CMake puts that type's
# flags after CMAKE_<LANG>_FLAGS, so their -O wins over the packager's.
#   cmake -DSOURCE_DIR -DBUILD_DIR -DTOOLCHAIN -P packager_flags.cmake
include("${CMAKE_CURRENT_LIST_DIR}/script_functions.cmake")

set(program Vek)
set(cookies -fstack-protector-strong)
set(shadow_stacks "")
if(TOOLCHAIN MATCHES "clang")
  set(shadow_stacks -cetcompat)
endif()

# Fails unless every link line of the program marks it for shadow stacks
# (with lld), and, with COOKIES, unless every compile and link has cookies.
function(expect_hardened name)
  cmake_parse_arguments(H "COOKIES" "" "" ${ARGN})
  if(shadow_stacks)
    expect(${name} links HAS "${shadow_stacks}")
  endif()
  if(H_COOKIES)
    expect(${name} compiles HAS "${cookies}")
    expect(${name} links HAS "${cookies}")
  else()
    expect(${name} compiles LACKS "${cookies}")
  endif()
endfunction()

# Configures SOURCE_DIR in BUILD_DIR/name with the options given, and leaves
# the compile and link lines of the program in `commands`, one a line.
function(configure_as name)
  set(dir "${BUILD_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${dir}" -G Ninja
      "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DVEK_BUILD_TESTS=OFF ${ARGN})
  # Configured twice, as a packager's rebuild would: the cache keeps its flags.
  run("${CMAKE_COMMAND}" "${dir}")
  run("${CMAKE_COMMAND}" --build "${dir}" -- -t commands ${program})
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(compiles "")
  set(links "")
  foreach(line IN LISTS lines)
    if(line MATCHES " -c [^ ]+\\.(cpp|c)$")
      list(APPEND compiles "${line}")
    elseif(line MATCHES " -o [^ ]*${program}\\.exe ")
      list(APPEND links "${line}")
    endif()
  endforeach()
  if(NOT compiles OR NOT links)
    message(FATAL_ERROR "${name}: no compile or link of ${program} in:\n${output}")
  endif()
  set(compiles "${compiles}" PARENT_SCOPE)
  set(links "${links}" PARENT_SCOPE)
  set(dir "${dir}" PARENT_SCOPE)
endfunction()

# Fails unless the last -O option of every compile line is `level`.
function(expect_last_optimisation name level)
  foreach(line IN LISTS compiles)
    string(REGEX MATCHALL " -O[^ ]*" levels "${line}")
    list(POP_BACK levels last)
    if(NOT last STREQUAL " ${level}")
      message(FATAL_ERROR "${name}: the last optimisation is '${last}', not ${level}:\n${line}")
    endif()
  endforeach()
endfunction()

# Fails unless each line of the list `which` has (HAS) or lacks (LACKS)
# `text`, or unless one of them has it (SOME).
function(expect name which mode text)
  set(seen FALSE)
  foreach(line IN LISTS ${which})
    string(FIND "${line}" "${text}" at)
    if(NOT at EQUAL -1)
      set(seen TRUE)
    endif()
    if(mode STREQUAL "HAS" AND at EQUAL -1)
      message(FATAL_ERROR "${name}: '${text}' missing from:\n${line}")
    elseif(mode STREQUAL "LACKS" AND NOT at EQUAL -1)
      message(FATAL_ERROR "${name}: '${text}' in:\n${line}")
    endif()
  endforeach()
  if(mode STREQUAL "SOME" AND NOT seen)
    message(FATAL_ERROR "${name}: '${text}' in none of:\n${${which}}")
  endif()
endfunction()

# A release build with the packager's release flags, without link-time
# optimisation; it must also build.
configure_as(release-flags -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
             "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF)
expect_last_optimisation(release-flags -O2)
expect(release-flags compiles LACKS "-Os")
expect(release-flags compiles LACKS "-flto")
expect(release-flags links LACKS "-flto")
expect_hardened(release-flags)
run("${CMAKE_COMMAND}" --build "${dir}" --target ${program} --parallel 4)

# As Debian builds: no build type's flags, the packager's in CMAKE_<LANG>_FLAGS.
configure_as(distribution-flags -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -DVEK_PACKAGED"
             "-DCMAKE_C_FLAGS=-O1 -DVEK_PACKAGED" -DVEK_STACK_COOKIES=ON)
expect_last_optimisation(distribution-flags -O1)
expect(distribution-flags compiles HAS "-DVEK_PACKAGED")
expect_hardened(distribution-flags COOKIES)

# The same flags with a build type: its own flags come after them and win.
configure_as(typed-flags -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=-O1"
             "-DCMAKE_C_FLAGS=-O1")
expect_last_optimisation(typed-flags -O2)

# The shadow-stack mark turned off by the packager.
configure_as(unmarked -DCMAKE_BUILD_TYPE=Release -DVEK_SHADOW_STACKS=OFF)
expect(unmarked links LACKS "-cetcompat")

# The project's defaults: optimised for size, and across files at link (the
# program's own code; the pieces that stand in for a runtime's are plain code).
configure_as(defaults -DCMAKE_BUILD_TYPE=Release)
expect_last_optimisation(defaults -Os)
expect(defaults compiles SOME "-flto")
expect(defaults links HAS "-flto")
expect(defaults links HAS "-Wl,--stack,2097152")
expect(defaults compiles LACKS "-Werror")
expect_hardened(defaults)
message(STATUS "a packager's flags win (with CMAKE_BUILD_TYPE=None); the defaults hold without "
               "them; the hardening stays with them")
