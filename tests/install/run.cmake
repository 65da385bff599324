# Steps of the installed-tree tests (cmake -P), chosen by STEP:
#   install    install the build tree PROJECT_BINARY_DIR into PREFIX, from empty, check that
#              the files consumers rely on are there (TOOL: the tool, when it is built), that
#              the binaries are stripped with their debug information beside them, and compile
#              the stand-in's header with the installed include directory alone
#   cmake      configure, build and run the consumer project SOURCE against PREFIX with the
#              Fortran compiler FC, and run its model (orcarutl_add_model, its configuration
#              function from a table file) with the installed `vartab run`
#   pkgconfig  compile and link the same consumer and model with the flags pkg-config gives
#              (on Windows: by the command line of docs/windows.md), and run them
#   msvc       (Windows) the C model compiled by CLANG for the MSVC target and linked by LLD_LINK
#              against lib/orcarutl.lib, and the same source linked by MinGW: each run by the
#              installed vartab.exe and by a host program, with the answers of the others
#   lint       the consumer LINT_SOURCE with the files of DOC (docs/first-model.md) beside it,
#              the model holding the document's mistakes by name, built with FC: the build stops
#              at the lint step with a FILE:LINE:COLUMN: line for each; its sound sources build
#   bare       (Linux) projects as the package may meet them: one that sets no policies (no
#              cmake_minimum_required) builds and runs its model; one without Fortran that
#              asks for a configuration function is told to enable Fortran
#   unknown    (Linux) the consumer with a Fortran compiler that CMake knows and the package
#              does not (gfortran posing as another, FC): configure stops and names the
#              variable to set; with it set, the model builds and runs
# No step has a library path in its environment: what runs finds its libraries by itself.
# A Windows build (WINDOWS set) installs DLLs and programs in bin/ and import libraries in lib/;
# its consumers are built with the installed toolchain file and run through EMULATOR (wine),
# with bin/ of the prefix on their DLL path, as a model author's host would find the DLLs.
# Every model answers as the Linux build's does (run_expected.txt, host_expected.txt).
cmake_minimum_required(VERSION 3.25)
unset(ENV{LD_LIBRARY_PATH})

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
  set(step_error "${err}" PARENT_SCOPE)
endfunction()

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
  set(exe .exe)
  set(dll .dll)
else()
  set(exe "")
  set(dll .so)
endif()

# A program's output must be the expected text (a file of SOURCE, @MODEL@ standing for MODEL),
# line for line (a consumer's text output on Windows ends its lines with CR LF).
function(check_output expected_file program)
  run_step("running ${program}" ${EMULATOR} ${program} ${ARGN})
  file(READ ${SOURCE}/${expected_file} expected)
  string(REPLACE "@MODEL@" "${MODEL}" expected "${expected}")
  string(REPLACE "\r\n" "\n" step_output "${step_output}")
  if(NOT step_output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${step_output}\nexpected:\n${expected}")
  endif()
  message(STATUS "${program}:\n${step_output}")
endfunction()

# A model run by the installed tool on the consumer's block file, and on Windows by a host
# program that loads it as the host does, with the answers of the Linux build.
function(check_model model)
  get_filename_component(MODEL ${model} NAME)
  check_output(run_expected.txt ${PREFIX}/bin/vartab${exe} run ${model} --block ${SOURCE}/block.json)
  if(WINDOWS)
    check_output(host_expected.txt ${HOST_PROGRAM} ${model})
  else()
    # No text relocation: the registration takes the function's address through a variable.
    run_step("readelf -d ${model}" readelf -d ${model})
    if(step_output MATCHES "TEXTREL")
      message(FATAL_ERROR "${model} has text relocations:\n${step_output}")
    endif()
  endif()
endfunction()

# The consumer project configured into BUILD with the Fortran compiler FC and extra arguments.
function(configure_consumer build)
  file(REMOVE_RECURSE ${build})
  string(REPLACE ";" " " flag_text "${flags}")
  set(cross "")
  if(WINDOWS)
    set(cross -DCMAKE_TOOLCHAIN_FILE=${PREFIX}/${LIBDIR}/cmake/orcarutl/toolchains/mingw-w64-x86_64.cmake
              -DCMAKE_FIND_ROOT_PATH=${PREFIX})
  endif()
  # Only the prefix is searched, and no package registry, so the build tree cannot stand in.
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR} ${cross}
                          -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                          -DCMAKE_C_COMPILER=${CC} -DCMAKE_Fortran_COMPILER=${FC}
                          "-DCMAKE_C_FLAGS=${flag_text}" "-DCMAKE_Fortran_FLAGS=${flag_text}"
                          "-DCMAKE_EXE_LINKER_FLAGS=${flag_text}"
                          "-DCMAKE_SHARED_LINKER_FLAGS=${flag_text}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(configure_status ${rc} PARENT_SCOPE)
  # (CMake wraps the lines of its messages: one space for every run of white space.)
  string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
  set(configure_output "${text}" PARENT_SCOPE)
endfunction()

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(HOST_PROGRAM ${WORK}/cmake-consumer/model_host.exe)

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run_step("cmake --install" ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${PREFIX})
  if(WINDOWS)
    set(binaries bin/orcarutl.dll bin/${HOST_DLL} ${LIBDIR}/orcarutl/diagnostic/orcarutl.dll)
    set(libraries ${binaries} ${LIBDIR}/liborcarutl.dll.a ${LIBDIR}/orcarutl.lib
                  ${LIBDIR}/orcarutl.def)
  else()
    set(binaries ${LIBDIR}/liborcarutl.so.0.1.0 ${LIBDIR}/liborcarutl_host.so
                 ${LIBDIR}/orcarutl/diagnostic/liborcarutl.so.0.1.0)
    set(libraries ${binaries} ${LIBDIR}/liborcarutl.so ${LIBDIR}/liborcarutl.so.0)
  endif()
  if(TOOL)
    list(APPEND binaries ${TOOL})
  endif()
  foreach(f ${libraries} include/orcarutl/usrutl.h include/orcarutl/usrutl_numbers.h
            include/orcarutl/usrutl.fi include/orcarutl/host/dms.h
            include/orcarutl/host/standin/standin.h
            ${LIBDIR}/cmake/orcarutl/orcarutl-config.cmake
            ${LIBDIR}/cmake/orcarutl/orcarutl-config-version.cmake
            ${LIBDIR}/cmake/orcarutl/toolchains/mingw-w64-x86_64.cmake
            ${LIBDIR}/pkgconfig/orcarutl.pc ${LIBDIR}/pkgconfig/orcarutl-host.pc
            include/orcarutl/orcarutl.f90
            ${LIBDIR}/cmake/orcarutl/orcarutl-functions.cmake
            ${LIBDIR}/cmake/orcarutl/orcarutl-fortran.cmake
            ${LIBDIR}/cmake/orcarutl/orcarutl-configuration.cmake ${TOOL})
    if(NOT EXISTS ${PREFIX}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  # The build's .mod serves its own compiler only: off the include path, in a directory named
  # for the compiler and its version.
  file(GLOB mods RELATIVE ${PREFIX} ${PREFIX}/include/orcarutl/*.mod
                                    ${PREFIX}/include/orcarutl/fortran/*/orcarutl.mod)
  if(NOT mods MATCHES "^include/orcarutl/fortran/GNU-[0-9.]+/orcarutl.mod$")
    message(FATAL_ERROR "the installed modules: ${mods}")
  endif()
  # Stripped, with the debug information in FILE.debug, which the binary names.
  foreach(f ${binaries})
    run_step("objdump -h ${f}" ${OBJDUMP} -h ${PREFIX}/${f})
    if(step_output MATCHES "[.]debug_info" OR NOT step_output MATCHES "[.]gnu_debuglink"
       OR NOT EXISTS ${PREFIX}/${f}.debug)
      message(FATAL_ERROR "${f} is not stripped with its debug information beside it:\n"
                          "${step_output}")
    endif()
    run_step("objdump -h ${f}.debug" ${OBJDUMP} -h ${PREFIX}/${f}.debug)
    if(NOT step_output MATCHES "[.]debug_info")
      message(FATAL_ERROR "${f}.debug holds no debug information")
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
  set(build ${WORK}/cmake-consumer${SUFFIX})
  set(emulator "")
  if(WINDOWS)
    # Nothing on the build machine runs vartab.exe: configure says what to give.
    set(saved_path "$ENV{PATH}")
    set(ENV{PATH} "/usr/bin:/bin")
    configure_consumer(${build})
    set(ENV{PATH} "${saved_path}")
    if(configure_status EQUAL 0 OR NOT configure_output MATCHES "ORCARUTL_VARTAB")
      message(FATAL_ERROR "a cross build with nothing to run vartab configured:\n"
                          "${configure_output}")
    endif()
    # The installed vartab.exe through the emulator (docs/windows.md: wine).
    set(emulator "-DCMAKE_CROSSCOMPILING_EMULATOR=${EMULATOR}")
  endif()
  configure_consumer(${build} ${emulator})
  if(NOT configure_status EQUAL 0)
    message(FATAL_ERROR "configuring the consumer failed:\n${configure_output}")
  endif()
  file(STRINGS ${build}/CMakeCache.txt dir REGEX "^orcarutl_DIR:")
  if(NOT dir STREQUAL "orcarutl_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/orcarutl")
    message(FATAL_ERROR "the package was not found in the prefix: ${dir}")
  endif()
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${build})
  check_output(expected.txt ${build}/consumer${exe})
  check_model(${build}/usrmodel${dll})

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
  check_output(expected.txt ${build}/consumer${exe})
  if(WINDOWS)
    # docs/windows.md, "Your first model on Windows", step 5, word for word: a host program
    # linked -static, the stand-in host's MinGW import library named between -Bdynamic and
    # -Bstatic. It imports no DLL of the toolchain.
    run_step("linking the host program as docs/windows.md does" ${FC} -static
             -o ${build}/consumer_static.exe ${build}/main.o ${build}/model.o -L${PREFIX}/lib
             -Wl,-Bdynamic -lorcarutl_host -Wl,-Bstatic -lorcarutl)
    run_step("imports of consumer_static.exe" ${OBJDUMP} -p ${build}/consumer_static.exe)
    if(NOT step_output MATCHES "DLL Name: orcarutl_host.dll"
       OR step_output MATCHES "DLL Name: lib(gfortran|gcc|quadmath|winpthread)")
      message(FATAL_ERROR "consumer_static.exe imports:\n${step_output}")
    endif()
    check_output(expected.txt ${build}/consumer_static.exe)
  endif()

  # The model: its configuration function from the table by the installed tool, the module
  # compiled with the model's compiler, then compiled and linked as the documents say.
  run_step("writing USRCFG" ${CMAKE_COMMAND} -DTOOL=${PREFIX}/bin/vartab${exe} "-DEMULATOR=${EMULATOR}"
           -DTABLE=${SOURCE}/usrmodel.csv -DNAME=USRCFG -DOUTPUT=${build}/usrcfg.f
           -DVERSION_INCLUDE=${build}/usrcfg_version.fi
           -P ${PREFIX}/${LIBDIR}/cmake/orcarutl/orcarutl-configuration.cmake)
  run_step("pkg-config --variable=fortran_module_source orcarutl" ${PKG_CONFIG}
           --variable=fortran_module_source orcarutl)
  string(STRIP "${step_output}" module_source)
  # In the model's own directory, as a model author has them.
  file(COPY ${SOURCE}/usrreg.f90 ${SOURCE}/usrrun.f DESTINATION ${build})
  set(sources usrreg.f90 usrrun.f usrcfg.f)
  if(WINDOWS)
    # docs/windows.md, "A model DLL built with MinGW gfortran", word for word.
    set(include -I${PREFIX}/include/orcarutl)
    set(compile ${FC} -fdefault-integer-8 -std=legacy ${include} -c ${module_source} ${sources})
    set(link ${FC} -shared -static -o usrmodel.dll orcarutl.o usrreg.o usrrun.o usrcfg.o
             -L${PREFIX}/lib -lorcarutl)
  else()
    run_step("pkg-config --cflags orcarutl" ${PKG_CONFIG} --cflags orcarutl)
    separate_arguments(model_cflags UNIX_COMMAND "${step_output}")
    run_step("pkg-config --libs orcarutl" ${PKG_CONFIG} --libs orcarutl)
    separate_arguments(model_libs UNIX_COMMAND "${step_output}")
    set(compile ${FC} ${flags} -fdefault-integer-8 -std=legacy -fPIC ${model_cflags}
                -c ${module_source} ${sources})
    set(link ${FC} ${flags} -shared -o usrmodel.so orcarutl.o usrreg.o usrrun.o usrcfg.o
             ${model_libs})
  endif()
  execute_process(COMMAND ${compile} WORKING_DIRECTORY ${build} RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  execute_process(COMMAND ${link} WORKING_DIRECTORY ${build} RESULT_VARIABLE rc2
                  ERROR_VARIABLE err2)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "building the model failed:\n${compile}\n${err}\n${link}\n${err2}")
  endif()
  check_model(${build}/usrmodel${dll})

elseif(STEP STREQUAL "msvc")
  set(build ${WORK}/msvc-model)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  # docs/windows.md, "A model linked by the MSVC linker": compiled for the MSVC target and
  # linked by lld-link against orcarutl.lib; the model needs no C runtime.
  run_step("compiling cmodel.c for the MSVC target" ${CLANG} --target=x86_64-pc-windows-msvc
           -ffreestanding -O2 -Wall -Wextra -Werror -DCMODEL_WITHOUT_CRT -I${PREFIX}/include
           -c ${SOURCE}/cmodel.c -o ${build}/cmodel.obj)
  run_step("lld-link" ${LLD_LINK} /dll /noentry /nodefaultlib /out:${build}/cmodel.dll
           ${build}/cmodel.obj ${PREFIX}/lib/orcarutl.lib)
  run_step("imports of cmodel.dll" ${OBJDUMP} -p ${build}/cmodel.dll)
  if(NOT step_output MATCHES "DLL Name: orcarutl.dll\n[^\n]*\n([^\n]+\n)*[^\n]*USRUTL_CUSRUTL\n")
    message(FATAL_ERROR "cmodel.dll does not import the descriptor from orcarutl.dll:\n"
                        "${step_output}")
  endif()
  check_model(${build}/cmodel.dll)
  # The same source linked by MinGW against the import library answers alike.
  run_step("MinGW's build of cmodel.c" ${CC} -shared -O2 -Wall -Wextra -Werror -I${PREFIX}/include
           ${SOURCE}/cmodel.c -o ${build}/cmodel_mingw.dll -L${PREFIX}/lib -lorcarutl)
  check_model(${build}/cmodel_mingw.dll)

elseif(STEP STREQUAL "lint")
  # The lint consumer (LINT_SOURCE): its build stops at the lint step with each mistake's line,
  # built by FC (on Windows the lint runs the installed vartab.exe through the emulator, as the
  # configuration step does); its sound sources build.
  # The document's tank (its table, its model, its C reader of FLOW), its mistakes made as its
  # sed command makes them, and the C reader with its length mended.
  set(SOURCE ${WORK}/lint-sources${SUFFIX})
  file(REMOVE_RECURSE ${SOURCE})
  file(COPY ${LINT_SOURCE}/CMakeLists.txt DESTINATION ${SOURCE})
  file(READ ${DOC} doc)
  foreach(name cstr.csv cstr.f flows.c)
    string(FIND "${doc}" " file=${name}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "${DOC} has no block file=${name}")
    endif()
    string(LENGTH " file=${name}\n" skip)
    math(EXPR at "${at} + ${skip}")
    string(SUBSTRING "${doc}" ${at} -1 rest)
    string(FIND "${rest}" "```" end)
    string(SUBSTRING "${rest}" 0 ${end} text)
    file(WRITE ${SOURCE}/${name} "${text}")
  endforeach()
  file(READ ${SOURCE}/cstr.f text)
  string(REPLACE "'FLOW'" "'FLOWW'" text "${text}")
  string(REPLACE "'CIN', K" "'CIN', 3" text "${text}")
  string(REPLACE "GET_INT_PARAM('NCALL', IONE, NCALL)" "GET_REAL_PARAM('NCALL', IONE, V)" text
                 "${text}")
  string(REPLACE "IONE, NCALL + 1)" "IONE, 1)" text "${text}")
  file(WRITE ${SOURCE}/mistakes.f "${text}")
  file(READ ${SOURCE}/cstr.f text)
  set(flow "      IRC = USRUTL_GET_REAL_PARAM('FLOW', IONE, F)\n")
  string(REPLACE "${flow}" "      INCLUDE 'flow.fi'\n" text "${text}")
  file(WRITE ${SOURCE}/cstr_sound.f "${text}")
  file(WRITE ${SOURCE}/flow.fi "${flow}")
  file(READ ${SOURCE}/flows.c text)
  string(REPLACE "&flow, 5)" "&flow, 4)" text "${text}")
  file(WRITE ${SOURCE}/flows_sound.c "${text}")
  file(WRITE ${SOURCE}/reads.hxx "#include <orcarutl/usrutl.h>\n"
       "static void reads(double* v) { int64_t one = 1; USRUTL_GET_REAL_PARAM(\"FLOWW\", &one, v, 5); }\n")
  set(emulator "")
  if(WINDOWS)
    set(emulator "-DCMAKE_CROSSCOMPILING_EMULATOR=${EMULATOR}")
  endif()
  set(build ${WORK}/lint-consumer${SUFFIX})
  configure_consumer(${build} ${emulator})
  if(NOT configure_status EQUAL 0)
    message(FATAL_ERROR "configuring the lint consumer failed:\n${configure_output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(reason "no variable of that name; nearest declared: FLOW")
  set(kind "NCALL is an Integer variable, not Real; use USRUTL_GET_INT_PARAM")
  foreach(line
          "${SOURCE}/mistakes.f:39:35: error: USRUTL_GET_REAL_PARAM('FLOWW', IONE): ${reason}"
          "${SOURCE}/mistakes.f:41:44: error: USRUTL_GET_REAL_PARAM('CIN', 3): element 3 is beyond the array CIN (2 elements)"
          "${SOURCE}/mistakes.f:44:13: error: USRUTL_GET_REAL_PARAM('NCALL', IONE): ${kind}"
          "${SOURCE}/flows.c:7:48: error: USRUTL_GET_REAL_PARAM('FLOW', &one): the name's length is given as 5; 'FLOW' has 4 characters"
          "${SOURCE}/reads.hxx:2:71: error: USRUTL_GET_REAL_PARAM('FLOWW', &one): ${reason}")
    string(FIND "${out}${err}" "${line}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "the build did not report\n${line}\nit printed (${rc}):\n${out}${err}")
    endif()
  endforeach()
  if(rc EQUAL 0 OR EXISTS ${build}/tank${dll})
    message(FATAL_ERROR "the model with mistakes was built (${rc})")
  endif()
  configure_consumer(${build}-sound ${emulator} -DSOUND=ON)
  if(NOT configure_status EQUAL 0)
    message(FATAL_ERROR "configuring the sound lint consumer failed:\n${configure_output}")
  endif()
  run_step("building the sound sources" ${CMAKE_COMMAND} --build ${build}-sound)
  if(NOT EXISTS ${build}-sound/tank${dll} OR NOT step_output MATCHES "lint passes: ")
    message(FATAL_ERROR "the sound model was not linted and built:\n${step_output}")
  endif()
  # LINT with no source that the lint reads is a mistake of the project, not a lint passed.
  set(sources ${SOURCE})
  set(SOURCE ${WORK}/lint-none-sources${SUFFIX})
  file(REMOVE_RECURSE ${SOURCE})
  file(COPY ${sources}/cstr.csv DESTINATION ${SOURCE})
  file(WRITE ${SOURCE}/notes.txt "")
  file(WRITE ${SOURCE}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(none LANGUAGES C Fortran)\n"
       "find_package(orcarutl 0.1 REQUIRED)\n"
       "orcarutl_add_model(tank SOURCES notes.txt TABLE cstr.csv NAME USRCFG LINT)\n")
  configure_consumer(${WORK}/lint-none${SUFFIX} ${emulator})
  set(SOURCE ${sources})
  if(configure_status EQUAL 0 OR NOT configure_output MATCHES
     "orcarutl_add_model\\(tank ... LINT\\): none of SOURCES is a Fortran, C or C\\+\\+ source")
    message(FATAL_ERROR "LINT without a source to lint was taken (${configure_status}):\n"
                        "${configure_output}")
  endif()
  # A mistake in the INCLUDE file alone fails the next build.
  string(REPLACE "'FLOW'" "'FLOWW'" text "${flow}")
  file(WRITE ${SOURCE}/flow.fi "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}-sound RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(line "${SOURCE}/flow.fi:1:35: error: USRUTL_GET_REAL_PARAM('FLOWW', IONE): ${reason}\n")
  string(FIND "${out}${err}" "${line}" at)
  if(rc EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "a mistake in an INCLUDE file did not fail the build (${rc}):\n"
                        "${out}${err}")
  endif()

elseif(STEP STREQUAL "bare")
  # The package's functions keep their own policies, whatever the project sets.
  set(consumer ${SOURCE})
  set(SOURCE ${WORK}/bare-sources)
  file(REMOVE_RECURSE ${SOURCE})
  foreach(f usrreg.f90 usrrun.f usrmodel.csv block.json run_expected.txt)
    file(COPY ${consumer}/${f} DESTINATION ${SOURCE})
  endforeach()
  file(WRITE ${SOURCE}/CMakeLists.txt
       "project(bare LANGUAGES C Fortran)\n"
       "find_package(orcarutl 0.1 REQUIRED)\n"
       "orcarutl_add_model(usrmodel SOURCES usrreg.f90 usrrun.f TABLE usrmodel.csv NAME USRCFG)\n")
  set(build ${WORK}/bare-consumer)
  configure_consumer(${build} -Wno-dev)
  if(NOT configure_status EQUAL 0)
    message(FATAL_ERROR "a project without policies of its own failed:\n${configure_output}")
  endif()
  run_step("building the project without policies" ${CMAKE_COMMAND} --build ${build})
  check_model(${build}/usrmodel${dll})
  # A configuration function is Fortran: a project without it is told so.
  file(WRITE ${SOURCE}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(bare LANGUAGES C)\n"
       "find_package(orcarutl 0.1 REQUIRED)\n"
       "orcarutl_add_model(usrmodel SOURCES usrreg.f90 usrrun.f TABLE usrmodel.csv NAME USRCFG)\n")
  configure_consumer(${build}-c)
  set(told "the configuration function is a Fortran source; enable Fortran")
  if(configure_status EQUAL 0 OR NOT configure_output MATCHES "${told}")
    message(FATAL_ERROR "a project without Fortran was not told to enable it:\n"
                        "${configure_output}")
  endif()

elseif(STEP STREQUAL "unknown")
  set(build ${WORK}/unknown-compiler)
  # gfortran, identified by CMake as the GNU-compatible LCC compiler.
  file(MAKE_DIRECTORY ${WORK})
  file(WRITE ${WORK}/unknown-fc "#!/bin/sh\nexec ${FC} -D__LCC__=126 -D__LCC_MINOR__=0 \"$@\"\n")
  file(CHMOD ${WORK}/unknown-fc PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(FC ${WORK}/unknown-fc)
  configure_consumer(${build})
  if(configure_status EQUAL 0 OR NOT configure_output MATCHES
     "CMake id 'LCC'.*set ORCARUTL_FORTRAN_INTEGER8_FLAG to this compiler's option")
    message(FATAL_ERROR "a compiler the package does not know was taken:\n${configure_output}")
  endif()
  configure_consumer(${build} -DORCARUTL_FORTRAN_INTEGER8_FLAG=-fdefault-integer-8
                     -DORCARUTL_FORTRAN_LEGACY_FLAG=-std=legacy)
  if(NOT configure_status EQUAL 0)
    message(FATAL_ERROR "configuring with the option given failed:\n${configure_output}")
  endif()
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${build})
  check_model(${build}/usrmodel${dll})

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
