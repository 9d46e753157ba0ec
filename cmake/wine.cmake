# Running the Windows programs under Wine: every test and benchmark goes
# through build/wine-run, which pins the build's own prefix and a quiet,
# headless setting. The prefix is made once by the wine_prefix fixture and
# reused; its wineserver stays up for the whole test run.
find_program(WINE_EXECUTABLE wine REQUIRED)
find_program(WINESERVER_EXECUTABLE wineserver REQUIRED)
find_program(WINEBOOT_EXECUTABLE wineboot REQUIRED)

set(VEK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(VEK_WINEHOME ${CMAKE_BINARY_DIR}/winehome)
configure_file(${PROJECT_SOURCE_DIR}/tests/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/tests/wine-setup.in ${CMAKE_BINARY_DIR}/wine-setup
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_test(NAME wine_prefix COMMAND ${CMAKE_BINARY_DIR}/wine-setup start)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine_stop COMMAND ${CMAKE_BINARY_DIR}/wine-setup stop)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
# Window tests: one Xvfb for the run, and a prefix whose server has its display.
add_test(NAME wine_display COMMAND ${CMAKE_BINARY_DIR}/wine-setup start-x)
set_tests_properties(wine_display PROPERTIES FIXTURES_SETUP display FIXTURES_REQUIRED wine)
add_test(NAME wine_display_stop COMMAND ${CMAKE_BINARY_DIR}/wine-setup stop-x)
set_tests_properties(wine_display_stop PROPERTIES FIXTURES_CLEANUP display)
