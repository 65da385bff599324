# Cross build for Windows x64 with Debian's mingw-w64 (posix thread model), run under wine.
#
# Runtime libraries (libgcc, libstdc++, libgfortran, libquadmath, winpthread) are linked
# statically into every DLL and program, so orcarutl.dll needs no DLL of the toolchain beside
# it. Programs of the build run through CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run.in,
# configured into the build tree), in custom commands and in CTest alike.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORCARUTL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORCARUTL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORCARUTL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_Fortran_COMPILER ${ORCARUTL_MINGW_TRIPLE}-gfortran-posix)
set(CMAKE_RC_COMPILER ${ORCARUTL_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${ORCARUTL_MINGW_TRIPLE}-objdump)

# Kept from the command line (a consumer adds its orcarutl prefix), then the toolchain's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ORCARUTL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
