# Functions of the orcarutl package (and of the orcarutl build itself):
#
# orcarutl_add_model(<target> SOURCES <source>... [TABLE <file> NAME <function>
#                    [OUTPUT_DIRECTORY <dir>] [LINT [LINT_OPTIONS <option>...]]])
#   A model library: a shared library named exactly <target>.so (<target>.dll on Windows), with
#   no lib prefix, as a host loads a model by the name its author gave it. It links
#   orcarutl::orcarutl, which gives its Fortran sources the compiler's option for 8-byte default
#   integers and the module orcarutl (use orcarutl) built for the project's compiler. With TABLE
#   and NAME, the configuration function is written from the table (orcarutl_add_configuration);
#   with LINT as well, its Fortran, C and C++ sources are checked against the table at build
#   time (orcarutl_lint), LINT_OPTIONS given to `vartab lint`.
#
# orcarutl_add_configuration(<target> TABLE <file> NAME <function> [OUTPUT_DIRECTORY <dir>]
#                            [LINT <source>... [LINT_OPTIONS <option>...]])
#   Turns a TABLE file (rows: name, type, dimension, depth, io; see `vartab new`) into the
#   configuration function <function> at build time, and compiles it into <target>: the source
#   <dir>/<function, lower case>.f and the include file <dir>/<function, lower case>_version.fi,
#   which holds the function's version as the PARAMETER <FUNCTION>_VERSION: the version that
#   `vartab new` writes for the same rows, which changes exactly when the rows change. <dir>
#   (default: the current binary directory; a relative <dir> lies below it; made when missing)
#   goes on the target's include path, so that the model can INCLUDE the version file. The
#   source is compiled with the compiler's options for 8-byte integers and, where the compiler
#   needs one, for its Hollerith constants. The project must have Fortran enabled.
#
#   With LINT <source>..., the model's sources are checked against the table as a step of the
#   build (orcarutl_lint), with LINT_OPTIONS given to `vartab lint`.
#
#   `vartab new` must run on the build machine. A native build runs the package's vartab. A
#   cross build (a Windows model built on Linux) runs, in this order: the program named by the
#   cache variable ORCARUTL_VARTAB; a native `vartab` found on PATH; the package's vartab.exe
#   through CMAKE_CROSSCOMPILING_EMULATOR (for example wine). Without any, configure stops and
#   says so.
#
# orcarutl_lint(<target> CONFIG <file> SOURCES <source>... [OPTIONS <option>...])
#   Checks the by-name calls of the model's sources against its configuration (a TABLE file or
#   a configuration source) with `vartab lint`, as a step that <target> waits for: a misspelt
#   name, an element beyond an array whose length OPTIONS give (--components N, --set NAME=N),
#   the routine of another kind or, in C, a wrong length fails the build with FILE:LINE:COLUMN:
#   lines. OPTIONS go to `vartab lint` as they are (--strict, --no-io, ...). INCLUDE files are
#   looked for in <target>'s include directories. The step runs again when a source, a file it
#   includes or the configuration changes (the lint writes the files it read as a DEPFILE;
#   CMake before 3.20, or before 3.21 with other generators than Ninja and Makefiles, takes
#   none, and there only the sources and the configuration count). `vartab lint` runs on the
#   build machine as `vartab new` does above.
include(${CMAKE_CURRENT_LIST_DIR}/orcarutl-fortran.cmake)
set(_ORCARUTL_CONFIGURATION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/orcarutl-configuration.cmake)

# The library's target: the package's, or the build's own inside the orcarutl build.
function(_orcarutl_library out)
  if(TARGET orcarutl::orcarutl)
    set(${out} orcarutl::orcarutl PARENT_SCOPE)
  else()
    set(${out} orcarutl PARENT_SCOPE)
  endif()
endfunction()

# The command that runs `vartab` on the build machine (see above): the command's words, and the
# target to depend on (empty for a program outside the build).
function(_orcarutl_vartab_command command depend)
  if(TARGET orcarutl::vartab)
    set(tool orcarutl::vartab)
  else()
    set(tool vartab) # inside the orcarutl build itself
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    set(${command} $<TARGET_FILE:${tool}> PARENT_SCOPE)
    set(${depend} ${tool} PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET orcarutl::vartab AND CMAKE_CROSSCOMPILING_EMULATOR)
    # The orcarutl build runs its own tool through its own emulator.
    set(${command} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${tool}> PARENT_SCOPE)
    set(${depend} ${tool} PARENT_SCOPE)
    return()
  endif()
  if(NOT ORCARUTL_VARTAB)
    find_program(ORCARUTL_VARTAB NAMES vartab NO_CMAKE_FIND_ROOT_PATH NO_CMAKE_PATH
                 NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH
                 DOC "A vartab that runs on the build machine, for orcarutl_add_configuration")
  endif()
  if(ORCARUTL_VARTAB)
    set(${command} ${ORCARUTL_VARTAB} PARENT_SCOPE)
    set(${depend} "" PARENT_SCOPE)
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    set(${command} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${tool}> PARENT_SCOPE)
    set(${depend} "" PARENT_SCOPE)
  else()
    message(FATAL_ERROR
            "orcarutl_add_configuration: this is a cross build, and the package's vartab "
            "(${CMAKE_SYSTEM_NAME}) cannot run on the build machine (${CMAKE_HOST_SYSTEM_NAME}) "
            "to write the configuration function. Give one of: a native vartab on PATH; its "
            "path in -DORCARUTL_VARTAB=<path>; or a program that runs the package's vartab, in "
            "-DCMAKE_CROSSCOMPILING_EMULATOR=<program> (for example wine).")
  endif()
endfunction()

function(orcarutl_add_configuration target)
  if(COMMAND _orcarutl_fortran_setup)
    _orcarutl_fortran_setup() # Fortran enabled after find_package(orcarutl)
  endif()
  cmake_parse_arguments(OC "" "TABLE;NAME;OUTPUT_DIRECTORY" "LINT;LINT_OPTIONS" ${ARGN})
  if(NOT OC_TABLE OR NOT OC_NAME)
    message(FATAL_ERROR "orcarutl_add_configuration(${target} TABLE <file> NAME <function>)")
  endif()
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "Fortran" IN_LIST languages)
    message(FATAL_ERROR "orcarutl_add_configuration(${target} ...): the configuration function "
                        "is a Fortran source; enable Fortran in the project (project(... "
                        "LANGUAGES C Fortran) or enable_language(Fortran))")
  endif()
  if(NOT OC_OUTPUT_DIRECTORY)
    set(OC_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(OC_OUTPUT_DIRECTORY ${OC_OUTPUT_DIRECTORY} ABSOLUTE
                         BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(table ${OC_TABLE} ABSOLUTE)
  string(TOLOWER ${OC_NAME} base)
  set(source ${OC_OUTPUT_DIRECTORY}/${base}.f)
  set(version ${OC_OUTPUT_DIRECTORY}/${base}_version.fi)
  _orcarutl_vartab_command(tool tool_target)
  # What runs the program (an emulator: a list of words) travels to the script as one list.
  list(POP_BACK tool program)
  add_custom_command(OUTPUT ${source} ${version}
                     COMMAND ${CMAKE_COMMAND} -DTOOL=${program} "-DEMULATOR=${tool}"
                             -DTABLE=${table} -DNAME=${OC_NAME} -DOUTPUT=${source}
                             -DVERSION_INCLUDE=${version} -P ${_ORCARUTL_CONFIGURATION_SCRIPT}
                     DEPENDS ${table} ${tool_target} ${_ORCARUTL_CONFIGURATION_SCRIPT}
                     COMMENT "Writing ${OC_NAME} (${base}.f) from ${OC_TABLE}"
                     VERBATIM)
  # The function's integers are the library's, and its names are Hollerith constants.
  orcarutl_fortran_options(integer8 legacy)
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${integer8} ${legacy})
  target_sources(${target} PRIVATE ${source} ${version})
  target_include_directories(${target} PRIVATE ${OC_OUTPUT_DIRECTORY})
  # A model may INCLUDE the version file: its lint waits for it.
  set_property(TARGET ${target} APPEND PROPERTY ORCARUTL_LINT_DEPENDS ${version})
  if(OC_LINT)
    orcarutl_lint(${target} CONFIG ${OC_TABLE} SOURCES ${OC_LINT} OPTIONS ${OC_LINT_OPTIONS})
  endif()
endfunction()

function(orcarutl_lint target)
  cmake_parse_arguments(OL "" "CONFIG" "SOURCES;OPTIONS" ${ARGN})
  if(NOT OL_CONFIG OR NOT OL_SOURCES)
    message(FATAL_ERROR "orcarutl_lint(${target} CONFIG <file> SOURCES <source>...)")
  endif()
  if(TARGET ${target}_lint)
    message(FATAL_ERROR "orcarutl_lint(${target} ...): ${target} has its lint already")
  endif()
  get_filename_component(config ${OL_CONFIG} ABSOLUTE)
  set(sources "")
  foreach(source IN LISTS OL_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
  endforeach()
  _orcarutl_vartab_command(tool tool_target)
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.lint)
  set(depfile "")
  if(CMAKE_GENERATOR MATCHES "Ninja" OR CMAKE_VERSION VERSION_GREATER_EQUAL 3.21 OR
     (CMAKE_GENERATOR MATCHES "Makefiles" AND CMAKE_VERSION VERSION_GREATER_EQUAL 3.20))
    set(depfile DEPFILE ${stamp}.d)
  endif()
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${tool} lint ${sources} --config ${config} ${OL_OPTIONS}
                             "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
                             --stamp ${stamp}
                     DEPENDS ${sources} ${config} ${tool_target}
                             "$<TARGET_PROPERTY:${target},ORCARUTL_LINT_DEPENDS>"
                     ${depfile}
                     COMMENT "Checking the by-name calls of ${target} against ${OL_CONFIG}"
                     COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target}_lint DEPENDS ${stamp})
  add_dependencies(${target} ${target}_lint)
endfunction()

function(orcarutl_add_model target)
  if(COMMAND _orcarutl_fortran_setup)
    _orcarutl_fortran_setup()
  endif()
  cmake_parse_arguments(OM "LINT" "TABLE;NAME;OUTPUT_DIRECTORY" "SOURCES;LINT_OPTIONS" ${ARGN})
  if(NOT OM_SOURCES AND NOT OM_TABLE)
    message(FATAL_ERROR "orcarutl_add_model(${target} SOURCES <source>... "
                        "[TABLE <file> NAME <function>])")
  endif()
  if(OM_LINT AND NOT OM_TABLE)
    message(FATAL_ERROR "orcarutl_add_model(${target} ... LINT): LINT checks the sources "
                        "against TABLE <file>")
  endif()
  if(OM_TABLE AND NOT OM_NAME)
    message(FATAL_ERROR "orcarutl_add_model(${target} ... TABLE ${OM_TABLE}): "
                        "NAME <function> names the configuration function")
  endif()
  add_library(${target} SHARED ${OM_SOURCES})
  # <target>.so or <target>.dll, exactly; MinGW's import library keeps its own name.
  set_target_properties(${target} PROPERTIES PREFIX "")
  _orcarutl_library(library)
  target_link_libraries(${target} PRIVATE ${library})
  if(OM_TABLE)
    set(directory "")
    if(OM_OUTPUT_DIRECTORY)
      set(directory OUTPUT_DIRECTORY ${OM_OUTPUT_DIRECTORY})
    endif()
    set(lint "")
    if(OM_LINT)
      # The sources of the languages that vartab lint reads, by the extensions it knows them by
      # (Fortran's in either case).
      set(lint ${OM_SOURCES})
      list(FILTER lint INCLUDE REGEX
           "\\.([fF]|[fF]([oO][rR]|[tT][nN]|[pP][pP]|77|90|95|03|08|18)|c|cc|cpp|cxx|c\\+\\+|C|h|hh|hpp|hxx|h\\+\\+)$")
      if(NOT lint)
        message(FATAL_ERROR "orcarutl_add_model(${target} ... LINT): none of SOURCES is a "
                            "Fortran, C or C++ source that vartab lint reads")
      endif()
      set(lint LINT ${lint} LINT_OPTIONS ${OM_LINT_OPTIONS})
    endif()
    orcarutl_add_configuration(${target} TABLE ${OM_TABLE} NAME ${OM_NAME} ${directory} ${lint})
  endif()
endfunction()
