# Installation: the shared library with its SONAME links, the public C header and the Fortran
# include file, the stand-in host and its headers, the command-line tool, a CMake package
# (find_package(orcarutl) gives orcarutl::orcarutl and orcarutl::host) and pkg-config files.
#
# Installed layout, under the prefix:
#   lib/liborcarutl.so*, lib/liborcarutl_host.so       (CMAKE_INSTALL_LIBDIR)
#   include/orcarutl/usrutl.h                           #include <orcarutl/usrutl.h>
#   include/orcarutl/usrutl.fi                          INCLUDE 'usrutl.fi' (Fortran)
#   include/orcarutl/orcarutl.mod, orcarutl.f90         use orcarutl (Fortran; the .mod is
#                                                       gfortran's, the source for others)
#   lib/orcarutl/diagnostic/liborcarutl.so*             the diagnostic build (vartab run)
#   include/orcarutl/host/dms.h                         the host ABI
#   include/orcarutl/host/standin/standin.h             #include "host/standin/standin.h"
#   bin/vartab                                          the command-line tool
#   lib/cmake/orcarutl/                                 the CMake package
#   lib/pkgconfig/orcarutl.pc, orcarutl-host.pc         the pkg-config files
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

set(orcarutl_install_targets orcarutl)
target_include_directories(orcarutl PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                           $<INSTALL_INTERFACE:${ORCARUTL_INSTALL_INCLUDEDIR}>)
install(TARGETS orcarutl EXPORT orcarutl-targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/orcarutl/usrutl.h DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR})
install(FILES fortran/usrutl.fi fortran/orcarutl.f90 ${ORCARUTL_FORTRAN_MODULE_DIR}/orcarutl.mod
        DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR})
# Fortran sources that call the library take integers as 8 bytes: gfortran's option comes with
# the target, for the targets of this build and for consumers of the package alike.
target_compile_options(orcarutl INTERFACE $<$<COMPILE_LANG_AND_ID:Fortran,GNU>:-fdefault-integer-8>)
# The diagnostic build, with the production library's file name and soname, in a directory of
# its own: `vartab run` loads it from there, and a host process can be pointed at it.
install(TARGETS orcarutl_diag
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orcarutl/diagnostic
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/orcarutl/diagnostic)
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
  install(FILES host/standin/standin.h DESTINATION ${ORCARUTL_INSTALL_INCLUDEDIR}/host/standin)
endif()

# The tool's target is vartab, in the build tree and as installed in bin/, and the package names
# it orcarutl::vartab. It links the core and the authoring layer statically and the stand-in
# host (found through its install RPATH), and loads the library for `vartab run`.
if(TARGET vartab)
  install(TARGETS vartab EXPORT orcarutl-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# CMake package.
install(EXPORT orcarutl-targets NAMESPACE orcarutl:: DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/orcarutl-config.cmake.in
                              ${PROJECT_BINARY_DIR}/orcarutl-config.cmake
                              INSTALL_DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orcarutl-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orcarutl-config.cmake
              ${PROJECT_BINARY_DIR}/orcarutl-config-version.cmake
              cmake/orcarutl-functions.cmake cmake/orcarutl-configuration.cmake
        DESTINATION ${ORCARUTL_INSTALL_CMAKEDIR})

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
configure_file(cmake/orcarutl.pc.in ${PROJECT_BINARY_DIR}/orcarutl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orcarutl.pc DESTINATION ${ORCARUTL_INSTALL_PKGCONFIGDIR})
if(TARGET orcarutl_host)
  configure_file(cmake/orcarutl-host.pc.in ${PROJECT_BINARY_DIR}/orcarutl-host.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/orcarutl-host.pc
          DESTINATION ${ORCARUTL_INSTALL_PKGCONFIGDIR})
endif()
