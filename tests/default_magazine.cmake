# The default magazine as the program runs it.

# The sound card's stream of a whole headless run against zeb4-tool render:
# after the DMA ring's first pass of silence they are the same bytes.
if(ZEB4_CONTENT)
  add_test(NAME program.sound_stream_matches_render
    COMMAND ${CMAKE_COMMAND} -DZEB4=$<TARGET_FILE:zeb4> -DTOOL=$<TARGET_FILE:zeb4-tool>
            -DCONTAINER=${CMAKE_BINARY_DIR}/ZEB-4.EXE -DWORK=${CMAKE_CURRENT_BINARY_DIR}/sound_stream
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/sound_stream_compare.cmake)
endif()

# A walk through every screen of the default magazine ends normally and
# leaves a shot of each.
if(ZEB4_CONTENT)
  add_test(NAME program.default_magazine_walk
    COMMAND ${CMAKE_COMMAND} -DZEB4=$<TARGET_FILE:zeb4> -DCONTAINER=${CMAKE_BINARY_DIR}/ZEB-4.EXE
            -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/scripts/walk.script
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/walk
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/walk.cmake)
endif()

# A song change on the Options screen starts the new song from its beginning
# at its own tempo.
if(ZEB4_CONTENT)
  add_test(NAME program.song_change_restarts_the_new_song
    COMMAND ${CMAKE_COMMAND} -DZEB4=$<TARGET_FILE:zeb4> -DTOOL=$<TARGET_FILE:zeb4-tool>
            -DCONTAINER=${CMAKE_BINARY_DIR}/ZEB-4.EXE
            -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/scripts/song_change.script
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/song_change
            -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/song_change_compare.cmake)
endif()

# A real-time headless run takes the wall time its machine time says, alone
# and on a loaded machine, and reaches the screens of a virtual-time run.
if(ZEB4_CONTENT)
  add_test(NAME program.real_time_keeps_the_wall_clock
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/real_time_run.sh $<TARGET_FILE:zeb4>
            ${CMAKE_BINARY_DIR}/ZEB-4.EXE ${CMAKE_CURRENT_SOURCE_DIR}/scripts/real_time.script
            ${CMAKE_CURRENT_BINARY_DIR}/real_time 14.5)
  set_tests_properties(program.real_time_keeps_the_wall_clock PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
endif()
