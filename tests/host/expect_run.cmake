# Runs PROGRAM with the ;-separated ARGS in a fresh WORKDIR and checks its
# exit status (STATUS) and, when given, that its output matches OUTPUT.
# COPY names files to put into WORKDIR first.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(f ${COPY})
  if(NOT EXISTS ${f})
    message("SKIP: ${f} has not been built")
    return()
  endif()
  file(COPY ${f} DESTINATION ${WORKDIR})
endforeach()
if(SCRIPT_TEXT)
  string(REPLACE "|" "\n" text "${SCRIPT_TEXT}")
  file(WRITE ${WORKDIR}/script.txt "${text}\n")
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS}
                WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 600)
message(STATUS "status ${status}\nstdout: ${out}\nstderr: ${err}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}")
endif()
if(DEFINED OUTPUT AND NOT "${out}${err}" MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match '${OUTPUT}'")
endif()
foreach(f ${EXPECT_FILES})
  if(NOT EXISTS ${WORKDIR}/${f})
    message(FATAL_ERROR "${f} was not written")
  endif()
endforeach()
