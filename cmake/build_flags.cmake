# The compiler and linker flags of the build, in one place: the defaults a
# packager can replace, and the flags that depend on the compiler.
#
# Who wins: CMake puts CMAKE_<LANG>_FLAGS, then CMAKE_<LANG>_FLAGS_<CONFIG>,
# then the options below on a compile line. So the optimisation level and the
# debug information are only defaults of the cache entries (a packager's
# -DCMAKE_CXX_FLAGS_RELEASE=... replaces them; with CMAKE_BUILD_TYPE=None, as
# distributions build, CMAKE_CXX_FLAGS alone apply), and nothing below sets an
# optimisation level. Link-time optimisation is CMake's own switch,
# CMAKE_INTERPROCEDURAL_OPTIMIZATION, on unless the packager turns it off.

# vek_default_build_flags()
# Before project(): the cache's defaults for the release flags, unless the
# cache already has them (given with -D, or kept from an earlier configure).
# -Os: the programs are launchers whose time goes into starting processes, and
# each must stay small (packaging/). -g: the debug information is built and
# then moved out of the programs into files of their own (vek_ship).
macro(vek_default_build_flags)
  foreach(lang C CXX)
    if(NOT DEFINED CACHE{CMAKE_${lang}_FLAGS_RELEASE})
      set(CMAKE_${lang}_FLAGS_RELEASE "-Os -g -DNDEBUG"
          CACHE STRING "Flags used by the ${lang} compiler during release builds.")
    endif()
  endforeach()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON
      CACHE BOOL "Optimise the shipped programs and libraries across their files as they are linked")
  option(VEK_WERROR "Treat compiler warnings as errors (CI turns it on)" OFF)
  option(VEK_SHADOW_STACKS "With lld, mark every image compatible with hardware shadow stacks (CET)"
         ON)
  option(VEK_STACK_COOKIES "Stack cookies (-fstack-protector-strong, GCC's libssp); off: under Wine \
libssp's seeding costs every start 15 to 27 ms and stalls the suite (docs/RELEASING.md)" OFF)
endmacro()

# vek_project_flags()
# After project(), for every target of the build.
macro(vek_project_flags)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>)
  if(VEK_WERROR)
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
  endif()
  # No run-time type information: nothing asks a type's name or casts by it,
  # and the names of every std::function's target cost each program 3.5 KB.
  # What an exception handler matches on (catch (const std::bad_alloc &)) stays.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  # Every function in a section of its own, so that the programs' link drops
  # what they do not call (--gc-sections in vek_ship). Not -fdata-sections: for
  # this target GCC then puts zero-filled buffers into .data.
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections>)

  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::string concatenation falsely under -Wrestrict (its
    # bug 105329).
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
    # No copies of a function specialised for one file's calls: such a copy of
    # a library function is local to its file and so repeats in every file
    # that makes one, where the shared function would be linked once.
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fno-ipa-sra> $<$<COMPILE_LANGUAGE:C,CXX>:-fno-ipa-cp>)
    # With link-time optimisation the objects carry GCC's intermediate form and
    # ordinary code too (fat objects, after CMake's -fno-fat-lto-objects): the
    # shipped programs are optimised across their files as they are linked,
    # and every other link (the tests') takes the ordinary code of the same
    # objects. GCC would optimise every link that meets such objects unless
    # told -fno-lto, which wins wherever it stands on the line; its link-time
    # optimiser also fails on GoogleTest's code.
    add_compile_options(
      $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>>:-ffat-lto-objects>)
    add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:VEK_SHIPPED>>>:-fno-lto>)
    # One partition for the link-time optimiser: with the code split into
    # several, GCC 12 stops with an internal error (binds_to_current_def_p, in
    # dead-store elimination of read_environ) depending on where the split
    # falls, which any change to the process layer can move. The programs are
    # small, so one partition costs the link nothing measurable.
    add_link_options(
      $<$<AND:$<BOOL:$<TARGET_PROPERTY:VEK_SHIPPED>>,$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>>:-flto-partition=one>)
  endif()

  # Static runtime: the programs must start on a bare Windows with no compiler
  # DLLs beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)

  vek_hardening_flags()
endmacro()

# vek_hardening_flags()
# What a Windows distributor expects beyond ASLR, high-entropy ASLR and DEP,
# which both linkers set by themselves. Given as options, not as defaults of
# the cache's flags: a packager's own CMAKE_<LANG>_FLAGS keep them.
macro(vek_hardening_flags)
  if(VEK_STACK_COOKIES)
    # Stack cookies, as MSVC's /GS puts them in. On the link line too: the
    # drivers then link GCC's libssp (__stack_chk_guard, __stack_chk_fail), and
    # the optimising link compiles with it. libssp draws the cookie from
    # CryptAcquireContextA and CryptGenRandom before main: every program then
    # imports advapi32, and under Wine loads rsaenh, crypt32 and with it
    # user32 at every start, which joins it to the desktop (why that is off by
    # default: docs/RELEASING.md).
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
    add_link_options(-fstack-protector-strong)
  endif()
  if(VEK_SHADOW_STACKS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Compatible with hardware shadow stacks (CET), a bit in the extended DLL
    # characteristics of the debug directory that only lld writes (GNU ld 2.40
    # has no such option). Nothing here moves a return address behind the
    # shadow stack's back: no coroutines, fibres or setjmp of our own, and
    # C++ exceptions unwind through RtlUnwindEx, which keeps the shadow stack.
    add_link_options(-Wl,--Xlink=-cetcompat)
  endif()
endmacro()

# vek_not_optimised_at_link(TARGETS...)
# Test programs and the tools they start: compiled without the intermediate
# form, linked from ordinary code.
function(vek_not_optimised_at_link)
  set_target_properties(${ARGN} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endfunction()
