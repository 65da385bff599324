# A Windows build against a host DLL of another name (cmake -P): configures the project with
# ORCARUTL_HOST_DLL=hostdm.dll into BUILD, builds the library, the stand-in host (under that name)
# and the basic example, and checks that orcarutl.dll imports every host symbol from hostdm.dll
# through the import library made from host/windows/host.def, that the stand-in exports them,
# and that the example runs (through EMULATOR) against the two DLLs.
cmake_minimum_required(VERSION 3.25)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${BUILD})
run_step("configuring" ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G ${GENERATOR}
         -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
         -DORCARUTL_HOST_DLL=hostdm.dll -DORCARUTL_TESTS=OFF -DORCARUTL_BENCH=OFF)
run_step("building" ${CMAKE_COMMAND} --build ${BUILD} --parallel 4
         --target orcarutl orcarutl_host example_host)

file(STRINGS ${SOURCE}/host/windows/host.def symbols REGEX "^    [A-Za-z_]")
run_step("objdump orcarutl.dll" ${OBJDUMP} -p ${BUILD}/bin/orcarutl.dll)
string(REGEX MATCH "DLL Name: hostdm\\.dll\n[^\n]*\n([^\n]+\n)+" imports "${step_output}")
run_step("objdump hostdm.dll" ${OBJDUMP} -p ${BUILD}/bin/hostdm.dll)
set(host_exports "${step_output}")
foreach(line IN LISTS symbols)
  string(REGEX REPLACE "^ +([A-Za-z_0-9]+).*$" "\\1" symbol "${line}")
  if(NOT imports MATCHES "[ \t]${symbol}\n")
    message(FATAL_ERROR "orcarutl.dll does not import ${symbol} from hostdm.dll:\n${imports}")
  endif()
  if(NOT host_exports MATCHES "\\] ${symbol}\n")
    message(FATAL_ERROR "the stand-in hostdm.dll does not export ${symbol}")
  endif()
endforeach()
if(step_output MATCHES "orcarutl_host")
  message(FATAL_ERROR "the build still names orcarutl_host.dll")
endif()

run_step("running the example" ${EMULATOR} ${BUILD}/bin/example_host.exe)
message(STATUS "${step_output}")
