# The programs as processes: standard streams that fail or are closed, and
# signals that come while an output is being written. Both need the default
# magazine; the quick commands are held in an fsync by strace.
if(ZEB4_CONTENT AND TARGET zeb4)
  set(streams_work ${CMAKE_CURRENT_BINARY_DIR}/process-runs)
  add_test(NAME program.standard_streams_are_checked
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/standard_streams.sh
                   $<TARGET_FILE:zeb4-tool> $<TARGET_FILE:zeb4> ${CMAKE_BINARY_DIR}/ZEB-4.EXE
                   ${streams_work}/streams)
  find_program(ZEB4_STRACE strace)
  # Each output kind with one of the three signals; render with all three.
  set(kinds build:TERM web:HUP extract:INT wav:TERM wav:INT render:INT render:HUP render:TERM)
  foreach(case ${kinds})
    string(REPLACE ":" ";" parts ${case})
    list(GET parts 0 kind)
    list(GET parts 1 signal)
    set(name program.signal_removes_temporaries.${kind}_${signal})
    add_test(NAME ${name}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/interrupted_outputs.sh ${kind} ${signal}
                     $<TARGET_FILE:zeb4-tool> $<TARGET_FILE:zeb4> ${CMAKE_BINARY_DIR}/ZEB-4.EXE
                     ${streams_work}/${kind}-${signal})
    set_tests_properties(${name} PROPERTIES TIMEOUT 60)
    if(NOT ZEB4_STRACE AND kind MATCHES "build|web|extract")
      set_tests_properties(${name} PROPERTIES DISABLED ON)
    endif()
  endforeach()
endif()
