# The platform-neutral part of each layer: a library of its own, which the
# layer's Windows library links and the native build (native/) compiles with
# clang under the sanitizers and the fuzzers. A source that calls no Windows
# function goes into its layer's pure library and nowhere else, so both builds
# have it; its unit test goes into TESTS, so the native test program runs it.
#
#   vek_pure_library(NAME SOURCES ... [TESTS ...] [LIBS ...] [INCLUDES ...])
#
# Sets NAME_TESTS in the caller's scope (the tests as given, for the layer's
# Windows test program) and appends them, as full paths, to the global
# property VEK_PURE_TESTS (for the native one).
function(vek_pure_library name)
  cmake_parse_arguments(P "" "" "SOURCES;TESTS;LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${P_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${P_INCLUDES})
  if(P_LIBS)
    target_link_libraries(${name} PUBLIC ${P_LIBS})
  endif()
  if(VEK_NATIVE)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
    if(VEK_FUZZ)
      # Coverage guides the fuzzers through the code under test only.
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endif()
  set(${name}_TESTS ${P_TESTS} PARENT_SCOPE)
  list(TRANSFORM P_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY VEK_PURE_TESTS ${P_TESTS})
endfunction()
