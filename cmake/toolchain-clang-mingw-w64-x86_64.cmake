# Cross-build for 64-bit Windows with clang 14 and lld 14 (Debian's clang-14,
# lld-14 and llvm-14), against Debian's mingw-w64 headers and runtime and the
# libstdc++ of its GCC (posix thread model, as the GCC toolchain file).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEK_TARGET_TRIPLE x86_64-w64-mingw32)
# The compilers from LLVM's own folder, so that -fuse-ld=lld finds the ld.lld
# of the same release beside them.
foreach(tool clang:clang-14 ld.lld:lld-14 llvm-ar:llvm-14 llvm-ranlib:llvm-14)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 program)
  list(GET tool 1 package)
  if(NOT EXISTS /usr/lib/llvm-14/bin/${program})
    message(FATAL_ERROR "/usr/lib/llvm-14/bin/${program} is missing: install Debian's ${package}")
  endif()
endforeach()
set(CMAKE_C_COMPILER /usr/lib/llvm-14/bin/clang)
set(CMAKE_CXX_COMPILER /usr/lib/llvm-14/bin/clang++)
set(CMAKE_C_COMPILER_TARGET ${VEK_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VEK_TARGET_TRIPLE})
# The resource compiler of the GCC build: the same resources, the same bytes.
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VEK_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang 14 finds the mingw-w64 headers and libraries by the sysroot, but not
# Debian's GCC folder (named 12-posix, which it does not read as a version):
# libstdc++'s headers and the GCC libraries are named here.
set(VEK_GCC_DIR /usr/lib/gcc/${VEK_TARGET_TRIPLE}/12-posix)
if(NOT EXISTS ${VEK_GCC_DIR}/include/c++)
  message(FATAL_ERROR "${VEK_GCC_DIR}: install g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${VEK_GCC_DIR}/include/c++ ${VEK_GCC_DIR}/include/c++/${VEK_TARGET_TRIPLE}
    ${VEK_GCC_DIR}/include/c++/backward)
# GCC's libstdc++ and libgcc for mingw-w64 keep thread-local variables in
# emulated storage (__emutls_v.*, reached through __emutls_get_address);
# clang's default, the native TLS of PE, would not link with them.
set(CMAKE_C_FLAGS_INIT "-femulated-tls")
set(CMAKE_CXX_FLAGS_INIT "-femulated-tls")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VEK_GCC_DIR}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VEK_GCC_DIR}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VEK_GCC_DIR}")
# GCC's posix-model driver adds winpthreads to every link; clang's does not.
set(CMAKE_C_STANDARD_LIBRARIES "-lpthread")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lpthread")

# LLVM's archivers, which index the compilers' intermediate form (bitcode) for
# the optimising link.
set(CMAKE_AR /usr/lib/llvm-14/bin/llvm-ar)
set(CMAKE_RANLIB /usr/lib/llvm-14/bin/llvm-ranlib)
set(CMAKE_C_COMPILER_AR /usr/lib/llvm-14/bin/llvm-ar)
set(CMAKE_CXX_COMPILER_AR /usr/lib/llvm-14/bin/llvm-ar)
set(CMAKE_C_COMPILER_RANLIB /usr/lib/llvm-14/bin/llvm-ranlib)
set(CMAKE_CXX_COMPILER_RANLIB /usr/lib/llvm-14/bin/llvm-ranlib)
# The binutils of the GCC toolchain read what lld writes: the tests' objdump,
# nm, objcopy, strip and addr2line are the same for both builds.
set(CMAKE_OBJCOPY /usr/bin/${VEK_TARGET_TRIPLE}-objcopy)
set(CMAKE_STRIP /usr/bin/${VEK_TARGET_TRIPLE}-strip)
set(CMAKE_OBJDUMP /usr/bin/${VEK_TARGET_TRIPLE}-objdump)
set(CMAKE_NM /usr/bin/${VEK_TARGET_TRIPLE}-nm)
set(CMAKE_ADDR2LINE /usr/bin/${VEK_TARGET_TRIPLE}-addr2line)
