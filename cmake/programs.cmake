# Where each program lands in the installation tree.
set(VEK_ARCH_DIR bin/x64)

# What the resource scripts of resources/ include.
file(GLOB VEK_RESOURCE_PIECES ${PROJECT_SOURCE_DIR}/resources/*.manifest
     ${PROJECT_SOURCE_DIR}/resources/*.ico)
list(APPEND VEK_RESOURCE_PIECES ${VEK_GENERATED_DIR}/versioninfo.rci)

# The binutils of the cross toolchain, which CMake finds beside the compiler.
foreach(tool CMAKE_OBJCOPY CMAKE_STRIP)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: install binutils-mingw-w64-x86-64")
  endif()
endforeach()

# The build's folders never reach what it makes: the debug information, and
# so each program through its debug file's checksum, names the sources as they
# lie in the source package (Vek-4.6.0-src/...) and the build folder below it
# (Vek-4.6.0-src/build/...), whatever folder the build runs in. A debugger
# joins a relative source name to the folder the compiler ran in (the build
# folder), so that folder itself is named "." and a name is read once
# (./Vek-4.6.0-src/src/...), never as Vek-4.6.0-src/build/Vek-4.6.0-src/...
# Where several maps apply the longest wins, with GCC (the later given) and
# clang (the longer prefix) alike.
set(VEK_SOURCE_PACKAGE Vek-${VEK_VERSION}-src)
set(VEK_PREFIX_MAPS -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${VEK_SOURCE_PACKAGE}
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=${VEK_SOURCE_PACKAGE}/build/)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${VEK_PREFIX_MAPS}>")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The same for the code that GCC's optimising link compiles (in the link's
  # folder, the build's).
  add_link_options(${VEK_PREFIX_MAPS})
endif()

# Debug information that Windows' own tools read: with clang, every object
# also carries CodeView, from which lld writes a PDB beside each shipped
# program (vek_ship); the DWARF stays for gdb and addr2line. (GCC writes
# DWARF alone.) Only where the build's flags ask for debug information:
# clang's -gdwarf would turn it on by itself.
set(VEK_DEBUG_FLAGS "${CMAKE_CXX_FLAGS}")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(APPEND VEK_DEBUG_FLAGS " ${CMAKE_CXX_FLAGS_${config}}")
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VEK_DEBUG_FLAGS MATCHES "(^| )-g([1-3]|gdb)?( |$)")
  set(VEK_PDB ON)
  add_compile_options(
    $<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<BOOL:$<TARGET_PROPERTY:VEK_DWARF_ONLY>>>>:-gcodeview>
    $<$<COMPILE_LANGUAGE:C,CXX>:-gdwarf>)
else()
  set(VEK_PDB OFF)
endif()

# clang's link-time optimisation whole, not CMake's default ThinLTO: ThinLTO
# renames the internal symbols it shares between files after a hash of each
# file's intermediate form, which holds the source's absolute path, so the
# build folder would reach every program and PDB.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_C_COMPILE_OPTIONS_IPO -flto=full)
  set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto=full)
  # lld 14 does not read SOURCE_DATE_EPOCH: it would write the moment of the
  # link as every program's time stamp, and a random id into each CodeView
  # record. The time stamp is the version date, as GCC's links write it, and
  # the ids a hash of the link (-Brepro).
  add_link_options(-Wl,--Xlink=-Brepro -Wl,--Xlink=-timestamp:${VEK_SOURCE_DATE_EPOCH})
endif()

# The linker's option that writes a link map (the file name follows it): GNU
# ld's own form, or with lld Microsoft's, which names the library of each
# archive member (lld's own names the member alone).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VEK_LINK_MAP -Wl,--Xlink=-map:)
else()
  set(VEK_LINK_MAP -Wl,-Map=)
endif()

# The tools that write a time into a program or library (the linker, strip and
# objcopy: the PE header's time stamp) take the version date.
set(VEK_AT_VERSION_DATE ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VEK_SOURCE_DATE_EPOCH})

# Every shipped program and library takes this in place of the runtime's
# verbose terminate handler, which pulls the C++ demangler into each of them
# (the one piece of a runtime replaced: see the file). Plain code that the link
# sees as such, never optimised away with the programs' own: the runtime's
# std::terminate refers to it.
add_library(vek_terminate OBJECT ${PROJECT_SOURCE_DIR}/src/gnuwin32/terminate_handler.cpp)
set_target_properties(vek_terminate PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
# clang 14 writes its own command line, build folders and all, into the
# CodeView of an object it compiles to machine code (not into what its
# optimising link compiles): this ordinary object keeps its DWARF alone, so
# that the PDBs are the same bytes wherever the build runs.
set_target_properties(vek_terminate PROPERTIES VEK_DWARF_ONLY ON)

# What every program links besides its own code: standard error unbuffered
# from the start (src/gnuwin32/stderr_unbuffered.cpp).
add_library(vek_program_streams OBJECT ${PROJECT_SOURCE_DIR}/src/gnuwin32/stderr_unbuffered.cpp)

# vek_ship(TARGET DESTINATION dir)
# Makes a program or library of the installation small: its link drops every
# section that nothing uses and takes the terminate handler above, and after
# each link its debug information moves out of it into NAME.debug beside the
# file (found by debuggers through the link the file keeps to it, and matched
# to it by the CodeView record that both carry), installed into dir only with
# the Debug component, as is the PDB that lld writes beside it with clang
# (NAME.exe.pdb, named by the CodeView record). Every step writes the version
# date as its time stamp.
function(vek_ship name)
  cmake_parse_arguments(S "" "DESTINATION" "" ${ARGN})
  vek_link_as_shipped(${name})
  set(file $<TARGET_FILE:${name}>)
  install(FILES ${file}.debug DESTINATION ${S_DESTINATION} COMPONENT Debug EXCLUDE_FROM_ALL)
  if(VEK_PDB)
    install(FILES ${file}.pdb DESTINATION ${S_DESTINATION} COMPONENT Debug EXCLUDE_FROM_ALL)
  endif()
  set_property(GLOBAL APPEND PROPERTY VEK_SHIPPED ${name})
  set_property(GLOBAL APPEND PROPERTY VEK_LINK_MAPS ${file})
endfunction()

# vek_link_as_shipped(TARGET)
# The link and the steps after it of vek_ship, without installing anything.
function(vek_link_as_shipped name)
  # Optimised across its files as it is linked, when the build's
  # CMAKE_INTERPROCEDURAL_OPTIMIZATION says so (see cmake/build_flags.cmake).
  set_target_properties(${name} PROPERTIES VEK_SHIPPED TRUE)
  set(file $<TARGET_FILE:${name}>)
  target_link_options(${name} PRIVATE -Wl,--gc-sections)
  # Paths on the link line relative to the build folder: lld writes its
  # command line into the PDB.
  set(build_relative_dir "$<PATH:RELATIVE_PATH,$<TARGET_FILE_DIR:${name}>,${CMAKE_BINARY_DIR}>")
  if(VEK_PDB)
    # lld writes NAME.exe.pdb (not NAME.pdb: Vek.exe and Vek.dll share a
    # folder) beside the file, and the CodeView record names it without a
    # folder, as symbol servers and debuggers look it up; its id and the PDB's
    # are a hash of what was linked (-Brepro, above). -pdbsourcepath: the
    # objects' names in it relative to the build folder too.
    set(pdb_name $<TARGET_FILE_NAME:${name}>.pdb)
    target_link_options(${name} PRIVATE "-Wl,--pdb=${build_relative_dir}/${pdb_name}"
                        "-Wl,--Xlink=-pdbaltpath:${pdb_name}" -Wl,--Xlink=-pdbsourcepath:.)
  else()
    # The CodeView record that matches the program to its debug file.
    target_link_options(${name} PRIVATE -Wl,--build-id)
  endif()
  # The link's map (NAME.map beside the file): what the linker took from where,
  # read by the runtime_symbols test and, for the shipped files, by the
  # release's THIRD-PARTY-NOTICES and bill of materials. Not installed.
  target_link_options(${name} PRIVATE "${VEK_LINK_MAP}${build_relative_dir}/$<TARGET_FILE_NAME:${name}>.map")
  set_target_properties(${name} PROPERTIES C_LINKER_LAUNCHER "${VEK_AT_VERSION_DATE}"
                                           CXX_LINKER_LAUNCHER "${VEK_AT_VERSION_DATE}")
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:vek_terminate>)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${VEK_AT_VERSION_DATE} ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${VEK_AT_VERSION_DATE} ${CMAKE_STRIP} --strip-all ${file}
    COMMAND ${VEK_AT_VERSION_DATE} ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    VERBATIM)
endfunction()

# vek_program(NAME SOURCES... [RESOURCES script.rc] [GUI] [STACK bytes (2 MiB)] [DESTINATION dir]
#             [PROBE])
# A program of the installation: its resources (manifest, version block, icon;
# see resources/), standard error unbuffered, installed in bin/x64 unless
# DESTINATION says otherwise, stripped, its debug information beside it
# (vek_ship). PROBE: a test tool linked exactly as the installed programs are,
# built into the test programs' folder and never installed.
function(vek_program name)
  cmake_parse_arguments(P "GUI;PROBE" "STACK;RESOURCES;DESTINATION" "SOURCES" ${ARGN})
  if(P_PROBE AND NOT VEK_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${P_SOURCES})
  if(P_GUI)
    target_link_options(${name} PRIVATE -mwindows)
  endif()
  # The main thread's stack reserve, given to the linker whatever its own
  # default (GNU ld's is 2 MiB, lld's 1 MiB).
  if(NOT P_STACK)
    set(P_STACK 2097152)
  endif()
  target_link_options(${name} PRIVATE -Wl,--stack,${P_STACK})
  if(P_RESOURCES)
    target_sources(${name} PRIVATE ${P_RESOURCES})
    # windres reports no dependencies: rebuild when an included piece changes.
    set_property(SOURCE ${P_RESOURCES} APPEND PROPERTY OBJECT_DEPENDS ${VEK_RESOURCE_PIECES})
  endif()
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:vek_program_streams>)
  if(P_PROBE)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEK_TEST_BIN})
    vek_link_as_shipped(${name})
    return()
  endif()
  if(NOT P_DESTINATION)
    set(P_DESTINATION ${VEK_ARCH_DIR})
  endif()
  vek_ship(${name} DESTINATION ${P_DESTINATION})
  install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
endfunction()
