# Steps of the installed-tree tests (cmake -P), chosen by STEP:
#   install    install the build tree PROJECT_BINARY_DIR into PREFIX, from empty, check that
#              the files consumers rely on are there (TOOL: the tool, when it is built), and
#              compile the stand-in's header with the installed include directory alone
#   cmake      configure, build and run the consumer project SOURCE against PREFIX, and run its
#              model (a table file turned into its configuration function by the package's
#              function) with the installed `vartab run`
#   pkgconfig  compile and link the same consumer and model with the flags pkg-config gives,
#              and run them
# No step has a library path in its environment: what runs finds its libraries by itself.
# A Windows build (WINDOWS set) installs DLLs and programs in bin/ and import libraries in lib/;
# its consumers are built with the same TOOLCHAIN and run through EMULATOR, with bin/ of the
# prefix on their DLL path, as a model author's host would find the DLLs; its models are not
# run by `vartab run` here.
cmake_minimum_required(VERSION 3.25)
unset(ENV{LD_LIBRARY_PATH})

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

# A program's output must be the expected text (a file of SOURCE), line for line (a consumer's
# text output on Windows ends its lines with CR LF).
function(check_output expected_file program)
  if(WINDOWS)
    # The installed DLLs, and the toolchain's runtime DLLs for a consumer linked against them.
    set(path "Z:${PREFIX}/bin")
    foreach(dll libgfortran-5.dll libwinpthread-1.dll)
      execute_process(COMMAND ${FC} -print-file-name=${dll} OUTPUT_VARIABLE at
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      get_filename_component(at "${at}" DIRECTORY)
      string(APPEND path "\;Z:${at}")
    endforeach()
    set(ENV{WINEPATH} "${path}")
    set(program ${program}.exe)
  endif()
  run_step("running ${program}" ${EMULATOR} ${program} ${ARGN})
  file(READ ${SOURCE}/${expected_file} expected)
  if(WINDOWS)
    string(REPLACE "\r\n" "\n" step_output "${step_output}")
  endif()
  if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${step_output}\nexpected:\n${expected}")
  endif()
  message(STATUS "${program}:\n${step_output}")
endfunction()

# The consumer's model run by the installed tool on the consumer's block file.
function(check_model_run model)
  if(NOT WINDOWS)
    check_output(run_expected.txt ${PREFIX}/bin/vartab run ${model} --block ${SOURCE}/block.json)
  endif()
endfunction()

separate_arguments(flags UNIX_COMMAND "${FLAGS}")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run_step("cmake --install" ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${PREFIX})
  if(WINDOWS)
    set(libraries bin/orcarutl.dll bin/${HOST_DLL} ${LIBDIR}/liborcarutl.dll.a)
  else()
    set(libraries ${LIBDIR}/liborcarutl.so ${LIBDIR}/liborcarutl.so.0 ${LIBDIR}/liborcarutl_host.so
                  ${LIBDIR}/orcarutl/diagnostic/liborcarutl.so.0)
  endif()
  foreach(f ${libraries} include/orcarutl/usrutl.h include/orcarutl/usrutl_numbers.h
            include/orcarutl/usrutl.fi include/orcarutl/host/dms.h
            include/orcarutl/host/standin/standin.h
            ${LIBDIR}/cmake/orcarutl/orcarutl-config.cmake
            ${LIBDIR}/cmake/orcarutl/orcarutl-config-version.cmake
            ${LIBDIR}/pkgconfig/orcarutl.pc ${LIBDIR}/pkgconfig/orcarutl-host.pc
            include/orcarutl/orcarutl.mod include/orcarutl/orcarutl.f90
            ${LIBDIR}/cmake/orcarutl/orcarutl-functions.cmake
            ${LIBDIR}/cmake/orcarutl/orcarutl-configuration.cmake ${TOOL})
    if(NOT EXISTS ${PREFIX}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  # The stand-in's header and the C header need nothing beyond the installed include directory.
  file(WRITE ${WORK}/headers.c "#include <orcarutl/host/standin/standin.h>\n"
                               "#include <orcarutl/usrutl.h>\n"
                               "int headers_compile(void) { return STANDIN_PACK_MEMORY; }\n")
  run_step("compiling the installed headers" ${CC} -Wall -Wextra -Wpedantic -Werror
           -I${PREFIX}/include -c ${WORK}/headers.c -o ${WORK}/headers.o)
  if(TOOL)
    run_step("${TOOL} --version" ${EMULATOR} ${PREFIX}/${TOOL} --version)
    if(NOT step_output MATCHES "^vartab [0-9]+\\.[0-9]+\\.[0-9]+\n$")
      message(FATAL_ERROR "the installed tool printed: ${step_output}")
    endif()
  endif()

elseif(STEP STREQUAL "cmake")
  set(build ${WORK}/cmake-consumer)
  file(REMOVE_RECURSE ${build})
  string(REPLACE ";" " " flag_text "${flags}")
  # Only the prefix is searched, and no package registry, so the build tree cannot stand in.
  set(cross "")
  if(TOOLCHAIN)
    set(cross -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${PREFIX})
  endif()
  run_step("configuring the consumer" ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR}
           ${cross} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
           -DCMAKE_C_COMPILER=${CC} -DCMAKE_Fortran_COMPILER=${FC}
           "-DCMAKE_C_FLAGS=${flag_text}" "-DCMAKE_Fortran_FLAGS=${flag_text}"
           "-DCMAKE_EXE_LINKER_FLAGS=${flag_text}")
  file(STRINGS ${build}/CMakeCache.txt dir REGEX "^orcarutl_DIR:")
  if(NOT dir STREQUAL "orcarutl_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/orcarutl")
    message(FATAL_ERROR "the package was not found in the prefix: ${dir}")
  endif()
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${build})
  check_output(expected.txt ${build}/consumer)
  check_model_run(${build}/libusrmodel.so)

elseif(STEP STREQUAL "pkgconfig")
  set(build ${WORK}/pkgconfig-consumer)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
  run_step("pkg-config --modversion" ${PKG_CONFIG} --modversion orcarutl)
  run_step("pkg-config --cflags --libs orcarutl" ${PKG_CONFIG} --cflags --libs orcarutl)
  run_step("pkg-config --cflags orcarutl-host" ${PKG_CONFIG} --cflags orcarutl-host)
  separate_arguments(cflags UNIX_COMMAND "${step_output}")
  run_step("pkg-config --libs orcarutl-host" ${PKG_CONFIG} --libs orcarutl-host)
  separate_arguments(libs UNIX_COMMAND "${step_output}")
  run_step("compiling main.c" ${CC} ${flags} ${cflags} -Wall -Wextra -Wpedantic -Werror
           -c ${SOURCE}/main.c -o ${build}/main.o)
  run_step("compiling model.f" ${FC} ${flags} ${cflags} -fdefault-integer-8 -std=legacy
           -c ${SOURCE}/model.f -o ${build}/model.o)
  # No run path here: the pkg-config files give one (Windows finds DLLs on the DLL path).
  run_step("linking" ${FC} ${flags} ${build}/main.o ${build}/model.o ${libs} -o ${build}/consumer)
  check_output(expected.txt ${build}/consumer)

  if(NOT WINDOWS)
    # The model: its configuration function from the table by the installed script, as a
    # Makefile would run it, then compiled and linked with pkg-config's flags.
    run_step("writing USRCFG" ${CMAKE_COMMAND} -DTOOL=${PREFIX}/bin/vartab
             -DTABLE=${SOURCE}/usrmodel.csv -DNAME=USRCFG -DOUTPUT=${build}/usrcfg.f
             -DVERSION_INCLUDE=${build}/usrcfg_version.fi
             -P ${PREFIX}/${LIBDIR}/cmake/orcarutl/orcarutl-configuration.cmake)
    run_step("pkg-config --libs orcarutl" ${PKG_CONFIG} --libs orcarutl)
    separate_arguments(model_libs UNIX_COMMAND "${step_output}")
    run_step("compiling usrmodel.f90" ${FC} ${flags} ${cflags} -I${build} -fdefault-integer-8
             -std=f2018 -fPIC -c ${SOURCE}/usrmodel.f90 -o ${build}/usrmodel.o)
    run_step("compiling usrcfg.f" ${FC} ${flags} -fdefault-integer-8 -std=legacy -fPIC
             -c ${build}/usrcfg.f -o ${build}/usrcfg.o)
    run_step("linking the model" ${FC} ${flags} -shared ${build}/usrmodel.o ${build}/usrcfg.o
             ${model_libs} -o ${build}/libusrmodel.so)
    check_model_run(${build}/libusrmodel.so)
  endif()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
