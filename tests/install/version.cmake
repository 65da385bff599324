# The version orcarutl-configuration.cmake gives a configuration function changes exactly when
# its rows change (cmake -P with TOOL, SCRIPT, WORK): not for comments, spacing, the header or
# the function's name; for a changed io, a changed name, a row moved.
cmake_minimum_required(VERSION 3.25)

function(version_of out name text)
  file(WRITE ${WORK}/table.csv "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${TOOL} -DTABLE=${WORK}/table.csv -DNAME=${name}
                          -DOUTPUT=${WORK}/config.f -DVERSION_INCLUDE=${WORK}/version.fi
                          -P ${SCRIPT}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the script failed:\n${err}")
  endif()
  file(STRINGS ${WORK}/version.fi line REGEX "PARAMETER")
  string(REGEX REPLACE ".*= ([0-9]+)\\).*" "\\1" v "${line}")
  file(STRINGS ${WORK}/config.f data REGEX "DATA IVRSN/")
  if(NOT data MATCHES "/${v}/")
    message(FATAL_ERROR "the source holds ${data}, the include file ${v}")
  endif()
  set(${out} ${v} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
version_of(base USRCFG "name,type,dimension,depth,io\nV,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(same USRCFG "# reformatted\n\nV ,  Real , Scalar, 0, Input Only\n# a comment between rows\nC, Real, Components, 0, Output Only\n")
version_of(renamed OTHERF "V,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(io USRCFG "V,Real,Scalar,0,Input Only\nC,Real,Components,0,Both\n")
version_of(name USRCFG "W,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(moved USRCFG "C,Real,Components,0,Output Only\nV,Real,Scalar,0,Input Only\n")
if(NOT same EQUAL base OR NOT renamed EQUAL base)
  message(FATAL_ERROR "the layout is the same, the versions are not: ${base} ${same} ${renamed}")
endif()
foreach(v io name moved)
  if(${v} EQUAL base)
    message(FATAL_ERROR "the layout changed (${v}), the version did not: ${base}")
  endif()
endforeach()
message(STATUS "versions: ${base} (same layout), ${io} ${name} ${moved} (changed)")
