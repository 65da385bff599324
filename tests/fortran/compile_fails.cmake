# A compile that must fail (cmake -P): FC compiles SOURCE with FLAGS (a ;-list); the compile
# must fail and its messages match every regular expression in EXPECT (a ;-list).
execute_process(COMMAND ${FC} ${FLAGS} -c ${SOURCE} -o ${OUTPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but must not:\n${out}${err}")
endif()
foreach(pattern IN LISTS EXPECT)
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "the compiler's messages lack '${pattern}':\n${out}${err}")
  endif()
endforeach()
message(STATUS "refused as it should be:\n${err}")
