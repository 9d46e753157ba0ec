# The Debian packages that the toolchain's linked pieces come from, with their
# versions, for the bill of materials: the files that the links take (GCC's
# runtime libraries, which the clang build links too, the mingw-w64 runtime,
# NSIS's installer stub), asked of the package manager, so that the versions
# are those of what is linked, whichever compiler linked it.
# Sets VEK_TOOLCHAIN_PACKAGES (entries COMPONENT=PACKAGE|VERSION|ARCHITECTURE,
# PACKAGE empty where dpkg does not know the file: VERSION is then the
# component's, or NOASSERTION) and VEK_DISTRO (debian-12, or empty).

find_program(VEK_GCC_POSIX x86_64-w64-mingw32-gcc-posix)
find_program(VEK_GXX_POSIX x86_64-w64-mingw32-g++-posix)
find_program(VEK_DPKG_QUERY dpkg-query)

# The file of the toolchain that a link named NAME takes, or "".
function(toolchain_file driver name result)
  set(${result} "" PARENT_SCOPE)
  if(driver)
    execute_process(COMMAND ${driver} -print-file-name=${name} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      set(${result} "${path}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# "PACKAGE|VERSION|ARCHITECTURE" of the Debian package that holds FILE, or
# "|FALLBACK|" when none does.
function(debian_package file fallback result)
  set(${result} "|${fallback}|" PARENT_SCOPE)
  if(NOT VEK_DPKG_QUERY OR NOT file)
    return()
  endif()
  file(REAL_PATH "${file}" real)
  foreach(path IN ITEMS "${file}" "${real}")
    execute_process(COMMAND ${VEK_DPKG_QUERY} -S "${path}" OUTPUT_VARIABLE owner
                    ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      break()
    endif()
  endforeach()
  # "package[:arch]: /path"; a diversion or a path of several packages is not
  # one package's.
  if(NOT rc EQUAL 0 OR NOT owner MATCHES "^([a-z0-9][a-z0-9+.-]*)(:[a-z0-9-]+)?: [^\n]+\n?$")
    return()
  endif()
  set(package "${CMAKE_MATCH_1}")
  execute_process(COMMAND ${VEK_DPKG_QUERY} -W "-f=\${Version}|\${Architecture}" "${package}"
                  OUTPUT_VARIABLE fields ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND fields MATCHES "^[^|\n]+\\|[a-z0-9-]+$")
    set(${result} "${package}|${fields}" PARENT_SCOPE)
  endif()
endfunction()

# The versions that the tools say themselves, where dpkg cannot: Debian's GCC
# answers -dumpfullversion with "12-posix", which names no release.
set(gcc_version NOASSERTION)
if(VEK_GCC_POSIX)
  execute_process(COMMAND ${VEK_GCC_POSIX} -dumpfullversion OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    set(gcc_version "${version}")
  endif()
endif()
set(mingw_version NOASSERTION)
find_file(mingw_mac _mingw_mac.h PATHS ${CMAKE_FIND_ROOT_PATH} PATH_SUFFIXES include
          NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
if(mingw_mac)
  file(STRINGS ${mingw_mac} mingw_lines REGEX "#define __MINGW64_VERSION_(MAJOR|MINOR|BUGFIX) ")
  string(REGEX REPLACE ".*MAJOR ([0-9]+).*MINOR ([0-9]+).*BUGFIX ([0-9]+).*" "\\1.\\2.\\3"
         mingw_version "${mingw_lines}")
endif()
set(nsis_version NOASSERTION)
if(VEK_MAKENSIS)
  execute_process(COMMAND ${VEK_MAKENSIS} -VERSION OUTPUT_VARIABLE nsis_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^v" "" nsis_version "${nsis_version}")
endif()

toolchain_file("${VEK_GCC_POSIX}" libgcc.a libgcc)
toolchain_file("${VEK_GXX_POSIX}" libstdc++.a libstdcxx)
toolchain_file("${VEK_GCC_POSIX}" libmingwex.a libmingwex)
toolchain_file("${VEK_GCC_POSIX}" libwinpthread.a libwinpthread)
find_file(VEK_NSIS_STUB lzma_solid-amd64-unicode PATHS /usr/share/nsis/Stubs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(VEK_TOOLCHAIN_PACKAGES "")
foreach(entry "gcc-runtime|${libgcc}|${gcc_version}" "gcc-runtime|${libstdcxx}|${gcc_version}"
              "mingw-w64-runtime|${libmingwex}|${mingw_version}"
              "mingw-w64-gdtoa|${libmingwex}|${mingw_version}"
              "winpthreads|${libwinpthread}|${mingw_version}"
              "nsis|${VEK_NSIS_STUB}|${nsis_version}" "nsis-lzma|${VEK_NSIS_STUB}|${nsis_version}")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 file)
  list(GET entry 2 fallback)
  debian_package("${file}" "${fallback}" package)
  list(APPEND VEK_TOOLCHAIN_PACKAGES "${component}=${package}")
endforeach()
list(REMOVE_DUPLICATES VEK_TOOLCHAIN_PACKAGES)

set(VEK_DISTRO "")
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_id REGEX "^ID=")
  file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
  string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version "${os_version}")
  if(os_id STREQUAL "debian" AND os_version)
    set(VEK_DISTRO "debian-${os_version}")
  endif()
endif()
