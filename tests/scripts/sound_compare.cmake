# Helpers of the tests that compare a headless run's sound with zeb4-tool render.

# wav_data(FILE OUT): the sample bytes of a WAV file's data chunk, as hex
# digits, exactly as many as the chunk's header gives (a pad byte that ends
# an odd-sized chunk is not a sample).
function(wav_data file out)
  file(READ ${file} head LIMIT 256 HEX)
  string(FIND "${head}" "64617461" at)  # "data"
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no data chunk")
  endif()
  math(EXPR size_at "${at} + 8")
  string(SUBSTRING "${head}" ${size_at} 8 le)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" be "${le}")
  math(EXPR size "0x${be}")
  math(EXPR offset "${at} / 2 + 8")
  file(READ ${file} bytes OFFSET ${offset} LIMIT ${size} HEX)
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# play_and_render(SONG SECONDS RENDER_SECONDS [zeb4 arguments...]): runs the
# magazine headless in WORK on a copy of CONTAINER until the time limit,
# writing WORK/run.wav (or until its script ends), then renders song slot SONG to WORK/render.wav.
function(play_and_render song seconds render_seconds)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  file(COPY ${CONTAINER} DESTINATION ${WORK})
  execute_process(COMMAND ${ZEB4} --headless ${ARGN} --wav ${WORK}/run.wav --max-time ${seconds}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
  # The script's end (0) or the time limit (124) ends the run.
  if(NOT status EQUAL 124 AND NOT status EQUAL 0)
    message(FATAL_ERROR "zeb4 ended with status ${status}, expected the script's end or the time limit")
  endif()
  execute_process(COMMAND ${TOOL} render ${WORK}/ZEB-4.EXE --song ${song}
                          --seconds ${render_seconds} -o ${WORK}/render.wav
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zeb4-tool render ended with status ${status}")
  endif()
endfunction()
