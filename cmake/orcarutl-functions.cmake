# orcarutl_add_configuration(<target> TABLE <file> NAME <function> [OUTPUT_DIRECTORY <dir>])
#
# Turns a TABLE file (rows: name, type, dimension, depth, io; see `vartab new`) into the
# configuration function <function> at build time, and compiles it into <target>: the source
# <dir>/<function, lower case>.f and the include file <dir>/<function, lower case>_version.fi,
# which holds the function's version as the PARAMETER <FUNCTION>_VERSION (it changes exactly
# when the rows change). <dir> (default: the current binary directory) goes on the target's
# include path, so that the model can INCLUDE the version file.
set(_ORCARUTL_CONFIGURATION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/orcarutl-configuration.cmake)

function(orcarutl_add_configuration target)
  cmake_parse_arguments(OC "" "TABLE;NAME;OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT OC_TABLE OR NOT OC_NAME)
    message(FATAL_ERROR "orcarutl_add_configuration(${target} TABLE <file> NAME <function>)")
  endif()
  if(NOT OC_OUTPUT_DIRECTORY)
    set(OC_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(table ${OC_TABLE} ABSOLUTE)
  string(TOLOWER ${OC_NAME} base)
  set(source ${OC_OUTPUT_DIRECTORY}/${base}.f)
  set(version ${OC_OUTPUT_DIRECTORY}/${base}_version.fi)
  if(TARGET orcarutl::vartab)
    set(tool orcarutl::vartab)
  else()
    set(tool vartab) # inside the orcarutl build itself
  endif()
  add_custom_command(OUTPUT ${source} ${version}
                     COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${tool}> -DTABLE=${table}
                             -DNAME=${OC_NAME} -DOUTPUT=${source} -DVERSION_INCLUDE=${version}
                             -P ${_ORCARUTL_CONFIGURATION_SCRIPT}
                     DEPENDS ${table} ${tool} ${_ORCARUTL_CONFIGURATION_SCRIPT}
                     COMMENT "Writing ${OC_NAME} (${base}.f) from ${OC_TABLE}"
                     VERBATIM)
  # The generated function holds its names as Hollerith constants.
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fdefault-integer-8 -std=legacy)
  target_sources(${target} PRIVATE ${source} ${version})
  target_include_directories(${target} PRIVATE ${OC_OUTPUT_DIRECTORY})
endfunction()
