# Runs PROGRAM (through EMULATOR, when the build has one) and compares what it prints with the
# file EXPECTED, byte for byte; fails on a difference, on output to standard error or on a
# non-zero exit status.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}\nstandard error:\n${err}\nprinted:\n${out}\n"
                      "expected:\n${expected}")
endif()
