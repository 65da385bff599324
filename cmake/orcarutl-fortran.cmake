# The Fortran options the library's callers need, by the Fortran compiler of the project (its
# CMake compiler id): used by the orcarutl build itself and by the installed package alike.
#
# orcarutl_fortran_options(<integer8> <legacy>)
#   <integer8>  the option that makes the default INTEGER 8 bytes, as every integer the library
#               takes is; ORCARUTL_FORTRAN_INTEGER8_FLAG, when set, wins;
#   <legacy>    what the compiler needs to take the Hollerith constants of a configuration
#               function that `vartab new` writes: gfortran's -std=legacy; nothing for the
#               others, which take them as they are; ORCARUTL_FORTRAN_LEGACY_FLAG, when set,
#               wins.
# A compiler the table does not know is a configure-time error that names the option to set:
# never a silent build with 4-byte integers.
#
#   compiler (CMake id)          8-byte default integers
#   GNU (gfortran)               -fdefault-integer-8
#   LLVMFlang, Flang (flang)     -fdefault-integer-8
#   IntelLLVM, Intel (ifx, ifort) -i8; /4I8 with the Windows (MSVC-style) driver
#   NVHPC, PGI                   -i8
set(ORCARUTL_FORTRAN_INTEGER8_FLAG "" CACHE STRING
    "Fortran option for 8-byte default integers (empty: chosen by the compiler id)")
set(ORCARUTL_FORTRAN_LEGACY_FLAG "" CACHE STRING
    "Fortran option for Hollerith constants (empty: chosen by the compiler id)")

function(orcarutl_fortran_options integer8 legacy)
  set(id "${CMAKE_Fortran_COMPILER_ID}")
  set(i8 "")
  set(old "")
  if(id STREQUAL "GNU")
    set(i8 -fdefault-integer-8)
    set(old -std=legacy)
  elseif(id MATCHES "^(LLVMFlang|Flang)$")
    set(i8 -fdefault-integer-8)
  elseif(id MATCHES "^(IntelLLVM|Intel)$")
    if(CMAKE_Fortran_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_Fortran_COMPILER_FRONTEND_VARIANT
                                                     STREQUAL "MSVC")
      set(i8 /4I8)
    else()
      set(i8 -i8)
    endif()
  elseif(id MATCHES "^(NVHPC|PGI)$")
    set(i8 -i8)
  endif()
  if(ORCARUTL_FORTRAN_INTEGER8_FLAG)
    set(i8 ${ORCARUTL_FORTRAN_INTEGER8_FLAG})
  endif()
  if(ORCARUTL_FORTRAN_LEGACY_FLAG)
    set(old ${ORCARUTL_FORTRAN_LEGACY_FLAG})
  endif()
  if(NOT i8)
    message(FATAL_ERROR
            "orcarutl: the Fortran compiler ${CMAKE_Fortran_COMPILER} (CMake id "
            "'${id}') is not one whose options the orcarutl package knows. Every integer the "
            "library takes is 8 bytes, so Fortran callers must be compiled with 8-byte default "
            "integers: set ORCARUTL_FORTRAN_INTEGER8_FLAG to this compiler's option for them "
            "(-fdefault-integer-8 for gfortran and flang, -i8 for Intel-style compilers), for "
            "example -DORCARUTL_FORTRAN_INTEGER8_FLAG=-i8, and ORCARUTL_FORTRAN_LEGACY_FLAG to "
            "the option it needs for Hollerith constants, if any.")
  endif()
  set(${integer8} ${i8} PARENT_SCOPE)
  set(${legacy} ${old} PARENT_SCOPE)
endfunction()
