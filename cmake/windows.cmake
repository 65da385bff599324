# The Windows x64 build (mingw-w64, see cmake/toolchains/mingw-w64-x86_64.cmake).
#
# - Every program and DLL goes to <build>/bin, so a program finds orcarutl.dll and the host DLL
#   beside it, as it would on a model author's machine.
# - Cross-built programs run under wine through cmake/wine-run (configured into the build
#   tree), which keeps a wine prefix of the build's own in <build>/wine.
# - ORCARUTL_HOST_DLL names the host data manager's DLL that orcarutl.dll imports the DMS_*
#   symbols and rto_int2str_c from. The stand-in host is built under that name; for a name other
#   than the stand-in's default, orcarutl.dll links an import library made from
#   host/windows/host.def, so a build against the real host needs no file from it.
set(ORCARUTL_HOST_DLL "orcarutl_host.dll" CACHE STRING
    "Name of the host data manager's DLL that orcarutl.dll imports the host symbols from")
if(NOT ORCARUTL_HOST_DLL MATCHES "^[A-Za-z0-9_.-]+\\.[dD][lL][lL]$")
  message(FATAL_ERROR "ORCARUTL_HOST_DLL must be a plain DLL file name, not '${ORCARUTL_HOST_DLL}'")
endif()
string(REGEX REPLACE "\\.[dD][lL][lL]$" "" ORCARUTL_HOST_DLL_BASE "${ORCARUTL_HOST_DLL}")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ORCARUTL_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
  find_program(ORCARUTL_WINE NAMES wine64 wine)
  find_program(ORCARUTL_WINESERVER NAMES wineserver64 PATHS /usr/lib/wine /usr/lib64/wine
               NO_DEFAULT_PATH)
  find_program(ORCARUTL_WINESERVER NAMES wineserver64 wineserver)
  # setarch -R: wine without address-space randomisation (cmake/wine-run.in says why), where
  # the machine lets a program turn it off.
  find_program(ORCARUTL_SETARCH NAMES setarch)
  set(ORCARUTL_FIXED_LAYOUT "")
  if(ORCARUTL_SETARCH)
    execute_process(COMMAND ${ORCARUTL_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R true
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(ORCARUTL_FIXED_LAYOUT "${ORCARUTL_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R")
    endif()
  endif()
  if(NOT ORCARUTL_FIXED_LAYOUT)
    message(WARNING "setarch -R is not available: wine programs run with a randomised address "
                    "space, and now and then one fails to start")
  endif()
  if(ORCARUTL_WINE AND ORCARUTL_WINESERVER)
    set(ORCARUTL_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
  else()
    message(WARNING "wine64 not found: the Windows programs of this build cannot run here")
  endif()
endif()

# The import library of the host DLL, for a host other than the stand-in: made by dlltool from
# the module-definition file, with the commons marked DATA (reached through __imp_ pointers).
function(orcarutl_host_import_library target)
  find_program(ORCARUTL_DLLTOOL NAMES ${ORCARUTL_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  set(lib ${PROJECT_BINARY_DIR}/lib${ORCARUTL_HOST_DLL_BASE}.dll.a)
  add_custom_command(OUTPUT ${lib}
                     COMMAND ${ORCARUTL_DLLTOOL} -d ${PROJECT_SOURCE_DIR}/host/windows/host.def
                             -D ${ORCARUTL_HOST_DLL} -l ${lib}
                     DEPENDS ${PROJECT_SOURCE_DIR}/host/windows/host.def
                     COMMENT "Import library of ${ORCARUTL_HOST_DLL} from host/windows/host.def"
                     VERBATIM)
  add_custom_target(${target}_import DEPENDS ${lib})
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${lib})
  add_dependencies(${target} ${target}_import)
endfunction()

# The MSVC-format import library of orcarutl.dll, for models linked by the MSVC linker (or
# lld-link): lib/orcarutl.lib, short-import format, made by llvm-dlltool from orcarutl.def,
# which the linker writes as it links the DLL (--output-def: the exact export list, the block
# descriptor marked DATA). Without llvm-dlltool, MinGW's dlltool makes it in its own format.
# MinGW's linker takes it too, also under -static, which skips liborcarutl.dll.a.
function(orcarutl_msvc_import_library target)
  find_program(ORCARUTL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-16
                                           llvm-dlltool-14)
  find_program(ORCARUTL_DLLTOOL NAMES ${ORCARUTL_MINGW_TRIPLE}-dlltool dlltool REQUIRED)
  set(def ${PROJECT_BINARY_DIR}/orcarutl.def)
  set(lib ${PROJECT_BINARY_DIR}/orcarutl.lib)
  target_link_options(${target} PRIVATE -Wl,--output-def,${def}.exports)
  if(ORCARUTL_LLVM_DLLTOOL)
    set(make_lib ${ORCARUTL_LLVM_DLLTOOL} -m i386:x86-64 -d ${def} -l ${lib})
  else()
    set(make_lib ${ORCARUTL_DLLTOOL} -d ${def} -D orcarutl.dll -l ${lib})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DEXPORTS=${def}.exports -DDEF=${def}
                             -DDLL=$<TARGET_FILE_NAME:${target}>
                             -P ${PROJECT_SOURCE_DIR}/cmake/windows-def.cmake
                     COMMAND ${make_lib}
                     BYPRODUCTS ${def} ${lib}
                     COMMENT "orcarutl.def and the MSVC-format import library orcarutl.lib"
                     VERBATIM)
  set(ORCARUTL_MSVC_IMPORT_FILES ${def} ${lib} PARENT_SCOPE)
endfunction()
