# Where each program lands in the installation tree.
set(VEK_ARCH_DIR bin/x64)

# What the resource scripts of resources/ include.
file(GLOB VEK_RESOURCE_PIECES ${PROJECT_SOURCE_DIR}/resources/*.manifest
     ${PROJECT_SOURCE_DIR}/resources/*.rci ${PROJECT_SOURCE_DIR}/resources/*.ico)

# vek_program(NAME SOURCES... [RESOURCES script.rc] [GUI] [STACK bytes] [DESTINATION dir])
# A program of the installation: its resources (manifest, version block, icon;
# see resources/), installed in bin/x64 unless DESTINATION says otherwise.
function(vek_program name)
  cmake_parse_arguments(P "GUI" "STACK;RESOURCES;DESTINATION" "SOURCES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  if(P_GUI)
    target_link_options(${name} PRIVATE -mwindows)
  endif()
  if(P_STACK)
    target_link_options(${name} PRIVATE -Wl,--stack=${P_STACK})
  endif()
  if(P_RESOURCES)
    target_sources(${name} PRIVATE ${P_RESOURCES})
    # windres reports no dependencies: rebuild when an included piece changes.
    set_property(SOURCE ${P_RESOURCES} APPEND PROPERTY OBJECT_DEPENDS ${VEK_RESOURCE_PIECES})
  endif()
  if(NOT P_DESTINATION)
    set(P_DESTINATION ${VEK_ARCH_DIR})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
endfunction()
