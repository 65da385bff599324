# Installation: the shared library with its SONAME links, the public C header and the Fortran
# include file, the stand-in host and its headers, the command-line tool, a CMake package
# (find_package(orcarutl) gives orcarutl::orcarutl and orcarutl::host) and pkg-config files.
#
# Installed layout, under the prefix:
#   lib/liborcarutl.so*, lib/liborcarutl_host.so       (CMAKE_INSTALL_LIBDIR)
#   include/orcarutl/usrutl.h                           #include <orcarutl/usrutl.h>
#   include/orcarutl/usrutl_numbers.h                   (included by usrutl.h)
#   include/orcarutl/usrutl.fi                          INCLUDE 'usrutl.fi' (Fortran)
#   include/orcarutl/orcarutl.f90                       use orcarutl: the module's source, which
#                                                       the package compiles with the consumer's
#                                                       compiler
#   include/orcarutl/fortran/<id>-<version>/orcarutl.mod  the module as this build's compiler
#                                                       wrote it (GNU-12.2.0: gfortran 12.2)
#   lib/orcarutl/diagnostic/liborcarutl.so*             the diagnostic build (vartab run)
#   include/orcarutl/host/dms.h                         the host ABI
#   include/orcarutl/host/standin/standin.h             #include "host/standin/standin.h"
#   bin/vartab                                          the command-line tool
#   lib/cmake/orcarutl/                                 the CMake package (and toolchains/, the
#                                                       mingw-w64 toolchain file)
#   lib/pkgconfig/orcarutl.pc, orcarutl-host.pc         the pkg-config files
# On Windows the DLLs and programs go to bin/, and lib/ holds the import libraries:
# liborcarutl.dll.a (MinGW), orcarutl.lib and orcarutl.def (the MSVC linker, lld-link).
#
# Binaries are installed stripped, each with its debug information beside it in <file>.debug,
# which a .gnu_debuglink section names (debuggers find it there, so a crash report can still be
# read); `cmake --install --strip` installs them stripped without the .debug files, and
# ORCARUTL_INSTALL_DEBUG_FILES=OFF as they are built.
#
# The Fortran include file sits beside the C header, in include/orcarutl, because a Fortran
# compiler finds INCLUDE files on its -I path: both imported targets put include/orcarutl on
# it, so a model linked with orcarutl::orcarutl compiles INCLUDE 'usrutl.fi' as it is. The host
# headers keep their source paths below include/orcarutl (standin.h includes "host/dms.h").
#
# orcarutl::orcarutl does not bring the host along: liborcarutl.so leaves the host's symbols
# undefined for the process that loads it. A program that has no host of its own (a test, an
# example) links orcarutl::host, the stand-in, as well.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORCARUTL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orcarutl)
set(ORCARUTL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/orcarutl)
set(ORCARUTL_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

option(ORCARUTL_INSTALL_DEBUG_FILES
       "Install binaries stripped, with their debug information in <file>.debug beside them" ON)
# After the target's install rule: its installed file stripped, its debug information beside it.
function(orcarutl_install_debug_file target destination)
  if(NOT ORCARUTL_INSTALL_DEBUG_FILES OR NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    return()
  endif()
  set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY}
                -DSTRIP=${CMAKE_STRIP} \"-DFILE=${file}\" -DDO_STRIP=\${CMAKE_INSTALL_DO_STRIP}
                -P \"${PROJECT_SOURCE_DIR}/cmake/split-debug.cmake\" COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

# Where a shared library's file goes: the DLL beside the programs on Windows.
set(ORCARUTL_INSTALL_SHAREDDIR ${CMAKE_INSTALL_LIBDIR})
if(WIN32)
  set(ORCARUTL_INSTALL_SHAREDDIR ${CMAKE_INSTALL_BINDIR})
endif()

set(orcarutl_install_targets orcarutl)
target_include_directories(orcarutl PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                           $<INSTALL_INTERFACE:${ORCARUTL_INSTALL_INCLUDEDIR}>)
install(TARGETS orcarutl EXPORT orcarutl-targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
orcarutl_install_debug_file(orcarutl ${ORCARUTL_INSTALL_SHAREDDIR})
if(ORCARUTL_MSVC_IMPORT_FILES)
  install(FILES ${ORCARUTL_MSVC_IMPORT_FILES} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(FILES include/orcarutl/usrutl.h include/orcarutl/usrutl_numbers.h
        DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR})
install(FILES fortran/usrutl.fi fortran/orcarutl.f90 DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR})
# This build's .mod, off the include path of the package and of pkg-config's flags: it serves
# only the compiler (and version) that wrote it, which pkg-config names (gfortran_moddir).
set(ORCARUTL_INSTALL_MODULEDIR
    ${ORCARUTL_INSTALL_INCLUDEDIR}/fortran/${CMAKE_Fortran_COMPILER_ID}-${CMAKE_Fortran_COMPILER_VERSION})
install(FILES ${ORCARUTL_FORTRAN_MODULE_DIR}/orcarutl.mod DESTINATION ${ORCARUTL_INSTALL_MODULEDIR})
# Fortran sources that call the library take integers as 8 bytes: the compiler's option comes
# with the target, for the targets of this build; the package chooses it for the consumer's
# compiler (orcarutl-config.cmake).
orcarutl_fortran_options(ORCARUTL_FORTRAN_INTEGER8 ORCARUTL_FORTRAN_LEGACY)
target_compile_options(orcarutl INTERFACE
                       $<BUILD_INTERFACE:$<$<COMPILE_LANGUAGE:Fortran>:${ORCARUTL_FORTRAN_INTEGER8}>>)
# The diagnostic build, with the production library's file name and soname, in a directory of
# its own: `vartab run` loads it from there, and a host process can be pointed at it.
install(TARGETS orcarutl_diag
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orcarutl/diagnostic
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/orcarutl/diagnostic)
orcarutl_install_debug_file(orcarutl_diag ${CMAKE_INSTALL_LIBDIR}/orcarutl/diagnostic)
install(FILES host/dms.h DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR}/host)

if(TARGET orcarutl_host)
  list(APPEND orcarutl_install_targets orcarutl_host)
  set_target_properties(orcarutl_host PROPERTIES EXPORT_NAME host)
  target_include_directories(orcarutl_host
                             PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                    $<INSTALL_INTERFACE:${ORCARUTL_INSTALL_INCLUDEDIR}>)
  install(TARGETS orcarutl_host EXPORT orcarutl-targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  orcarutl_install_debug_file(orcarutl_host ${ORCARUTL_INSTALL_SHAREDDIR})
  install(FILES host/standin/standin.h DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR}/host/standin)
endif()

# The tool's target is vartab, in the build tree and as installed in bin/, and the package names
# it orcarutl::vartab. It links the core and the authoring layer statically and the stand-in
# host (found through its install RPATH), and loads the library for `vartab run`.
if(TARGET vartab)
  install(TARGETS vartab EXPORT orcarutl-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  orcarutl_install_debug_file(vartab ${CMAKE_INSTALL_BINDIR})
endif()

# CMake package.
install(EXPORT orcarutl-targets NAMESPACE orcarutl:: DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/orcarutl-config.cmake.in
                              ${PROJECT_BINARY_DIR}/orcarutl-config.cmake
                              INSTALL_DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR}
                              PATH_VARS ORCARUTL_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orcarutl-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orcarutl-config.cmake
              ${PROJECT_BINARY_DIR}/orcarutl-config-version.cmake
              cmake/orcarutl-functions.cmake cmake/orcarutl-configuration.cmake
              cmake/orcarutl-fortran.cmake
        DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR})
# The toolchain file of the Windows cross build (mingw-w64), for models built on Linux.
install(FILES cmake/toolchains/mingw-w64-x86_64.cmake
        DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR}/toolchains)

# pkg-config files. They locate the prefix from their own place (${pcfiledir}), so the tree
# works wherever `cmake --install --prefix` puts it; absolute install dirs are kept as given.
file(RELATIVE_PATH orcarutl_pc_to_prefix /prefix/${ORCARUTL_INSTALL_PKGCONFIGDIR} /prefix)
string(REGEX REPLACE "/$" "" orcarutl_pc_to_prefix "${orcarutl_pc_to_prefix}")
set(ORCARUTL_PC_PREFIX "\${pcfiledir}/${orcarutl_pc_to_prefix}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(ORCARUTL_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(ORCARUTL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# Programs linked with the flags start without a library path: the run path names libdir
# (Windows finds DLLs on its DLL path instead).
set(ORCARUTL_PC_RPATH "-Wl,-rpath,\${libdir} ")
if(WIN32)
  set(ORCARUTL_PC_RPATH "")
endif()
set(ORCARUTL_PC_MODULE_COMPILER ${CMAKE_Fortran_COMPILER_ID}-${CMAKE_Fortran_COMPILER_VERSION})
configure_file(cmake/orcarutl.pc.in ${PROJECT_BINARY_DIR}/orcarutl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orcarutl.pc DESTINATION ${ORCARUTL_INSTALL_PKGCONFIGDIR})
if(TARGET orcarutl_host)
  configure_file(cmake/orcarutl-host.pc.in ${PROJECT_BINARY_DIR}/orcarutl-host.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/orcarutl-host.pc
          DESTINATION ${ORCARUTL_INSTALL_PKGCONFIGDIR})
endif()
