# How tests are declared. Every folder declares its tests and the small
# programs they drive with the two functions below; with VEK_BUILD_TESTS off
# both declare nothing, so a build without tests configures, builds and
# installs the programs alone. The harness, GoogleTest and the recording
# program are in tests/.

# Where test programs and the installed trees live (seen by every folder).
set(VEK_TEST_BIN ${CMAKE_BINARY_DIR}/tests)
set(VEK_TREES ${CMAKE_BINARY_DIR}/trees)
# Test programs run with UTF-8 as their code page, like the programs they test.
set(VEK_TEST_RC ${PROJECT_SOURCE_DIR}/resources/Vekcmd.rc)

# vek_test(NAME SOURCES files... [LIBS libs...] [DEPENDS targets...]
#          [INCLUDES dirs...] [INSTALLED] [DISPLAY] [FIXTURES names...])
# One GoogleTest program, run under Wine by ctest. INSTALLED: it drives the
# programs in the installed trees. DISPLAY: it runs with the test run's Xvfb.
# DEPENDS: test tools it starts. FIXTURES: further fixtures it needs.
function(vek_test name)
  if(NOT VEK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "INSTALLED;DISPLAY" "" "SOURCES;LIBS;DEPENDS;INCLUDES;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${VEK_TEST_RC})
  vek_not_optimised_at_link(${name})
  target_link_libraries(${name} PRIVATE vektest_harness gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEK_TEST_BIN})
  add_dependencies(${name} recorder ${T_DEPENDS})
  add_test(NAME ${name} COMMAND ${name})
  set(fixtures wine ${T_FIXTURES})
  if(T_INSTALLED)
    list(APPEND fixtures trees)
  endif()
  if(T_DISPLAY)
    list(APPEND fixtures display)
    # Window tests find windows by their titles on the one screen, and type
    # into whichever has the keyboard: one at a time.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT VEK_TEST_DISPLAY=1
                                            RESOURCE_LOCK vek_display)
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}" TIMEOUT 600)
endfunction()

# vek_test_tool(NAME SOURCES files... [LIBS libs...] [UNICODE])
# A small Windows program that tests start (a probe, a stand-in child), built
# into the test programs' folder. UNICODE: its entry is wmain.
function(vek_test_tool name)
  if(NOT VEK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "UNICODE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${VEK_TEST_RC})
  vek_not_optimised_at_link(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(T_UNICODE)
    target_link_options(${name} PRIVATE -municode)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEK_TEST_BIN})
endfunction()
