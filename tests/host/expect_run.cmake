# Runs PROGRAM with the ;-separated ARGS in a fresh WORKDIR and checks its
# exit status (STATUS) and, when given, that its output matches OUTPUT.
# COPY names files to put into WORKDIR first (COPY_FROM one as COPY_TO); NOISE_CONTAINER writes a
# container-sized ZEB-4.EXE of text there.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(f ${COPY})
  if(NOT EXISTS ${f})
    message("SKIP: ${f} has not been built")
    return()
  endif()
  file(COPY ${f} DESTINATION ${WORKDIR})
endforeach()
# COPY_FROM: a file put into WORKDIR under the name COPY_TO.
if(COPY_FROM)
  if(NOT EXISTS ${COPY_FROM})
    message("SKIP: ${COPY_FROM} has not been built")
    return()
  endif()
  file(COPY_FILE ${COPY_FROM} ${WORKDIR}/${COPY_TO})
endif()
if(NOISE_CONTAINER)
  # A container-sized file of text: enough for the magazine to run on
  # without sound, whatever it shows.
  # 74,855 times 64 bytes and 8 more: 4,790,728 bytes.
  string(REPEAT "ZEB-4 noise: 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKL!" 74855 noise)
  string(APPEND noise "ZEB-4 ..")
  file(WRITE ${WORKDIR}/ZEB-4.EXE "${noise}")
  file(SIZE ${WORKDIR}/ZEB-4.EXE size)
  if(NOT size EQUAL 4790728)
    message(FATAL_ERROR "noise container has ${size} bytes")
  endif()
endif()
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
