# Runs the walk script headless in a folder of its own; the magazine must end
# by itself (status 0) and every shot the script names must exist.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CONTAINER} DESTINATION ${WORK})
execute_process(COMMAND ${ZEB4} --headless --script ${SCRIPT} --max-time 300
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the walk ended with status ${status}, expected the normal end (0)")
endif()
file(STRINGS ${SCRIPT} shots REGEX "^shot ")
foreach(line ${shots})
  string(REGEX REPLACE "^shot +" "" name "${line}")
  if(NOT EXISTS ${WORK}/${name})
    message(FATAL_ERROR "the walk left no ${name}")
  endif()
endforeach()
