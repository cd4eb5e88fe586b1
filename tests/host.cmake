# Runs of the built zeb4 program, the PNG checker that the window smoke
# test uses, and the sound comparison of scripts/measure-window-sound.
add_executable(zeb4_png_check ${CMAKE_CURRENT_SOURCE_DIR}/host/png_check/png_check.cpp)
target_link_libraries(zeb4_png_check PRIVATE zeb4_host zeb4_options)
add_executable(zeb4_sound_check ${CMAKE_CURRENT_SOURCE_DIR}/host/sound_check/sound_check.cpp)
target_link_libraries(zeb4_sound_check PRIVATE zeb4_options)
# The window's start-up as the X server shows it (scripts/measure-window-sound-idle).
add_executable(zeb4_frame_watch ${CMAKE_CURRENT_SOURCE_DIR}/host/frame_watch/frame_watch.cpp)
target_link_libraries(zeb4_frame_watch PRIVATE zeb4_options)
target_include_directories(zeb4_frame_watch PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host)
# The window sharpness test's tools: strokes measured, the window captured.
add_executable(zeb4_stroke_check ${CMAKE_CURRENT_SOURCE_DIR}/host/stroke_check/stroke_check.cpp)
target_link_libraries(zeb4_stroke_check PRIVATE zeb4_host zeb4_options)
target_include_directories(zeb4_stroke_check PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host)
find_package(X11)
if(X11_FOUND)
  add_executable(zeb4_window_shot ${CMAKE_CURRENT_SOURCE_DIR}/host/window_shot/window_shot.cpp)
  target_link_libraries(zeb4_window_shot PRIVATE zeb4_host zeb4_options X11::X11)
  add_executable(zeb4_file_drop ${CMAKE_CURRENT_SOURCE_DIR}/host/file_drop/file_drop.cpp)
  target_link_libraries(zeb4_file_drop PRIVATE zeb4_options X11::X11)
endif()
# The window key test's measure: key to first changed pixel of Xvfb's screen.
add_executable(zeb4_key_latency ${CMAKE_CURRENT_SOURCE_DIR}/host/key_latency/key_latency.cpp)
target_link_libraries(zeb4_key_latency PRIVATE zeb4_options)
target_include_directories(zeb4_key_latency PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host)

if(TARGET zeb4)
  set(zeb4_run ${CMAKE_CURRENT_SOURCE_DIR}/host/expect_run.cmake)
  set(zeb4_runs ${CMAKE_CURRENT_BINARY_DIR}/host-runs)
  set(zeb4_container ${PROJECT_BINARY_DIR}/ZEB-4.EXE)

  # zeb4_run_test(NAME STATUS [OUTPUT regex] [ARGS ...] [SCRIPT lines|by|bars]
  #               [COPY files] [COPY_AS file name] [NOISE] [FILES written]
  #               [ENV VAR=VALUE...])
  function(zeb4_run_test name status)
    cmake_parse_arguments(R "NOISE" "OUTPUT;SCRIPT" "ARGS;COPY;COPY_AS;FILES;ENV" ${ARGN})
    string(REPLACE ";" "\\;" args "${R_ARGS}")
    set(defines -DPROGRAM=$<TARGET_FILE:zeb4> -DWORKDIR=${zeb4_runs}/${name}
                -DSTATUS=${status} "-DARGS=${args}" "-DCOPY=${R_COPY}" "-DEXPECT_FILES=${R_FILES}")
    if(R_COPY_AS)
      list(GET R_COPY_AS 0 from)
      list(GET R_COPY_AS 1 to)
      list(APPEND defines -DCOPY_FROM=${from} -DCOPY_TO=${to})
    endif()
    if(DEFINED R_OUTPUT)
      list(APPEND defines "-DOUTPUT=${R_OUTPUT}")
    endif()
    if(R_NOISE)
      list(APPEND defines -DNOISE_CONTAINER=ON)
    endif()
    if(DEFINED R_SCRIPT)
      list(APPEND defines "-DSCRIPT_TEXT=${R_SCRIPT}")
    endif()
    add_test(NAME zeb4.${name}
             COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                     --unset=SDL_VIDEODRIVER ${R_ENV}
                     ${CMAKE_COMMAND} ${defines} -P ${zeb4_run})
    set_tests_properties(zeb4.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP: " TIMEOUT 600)
  endfunction()

  zeb4_run_test(help 0 ARGS --help OUTPUT "usage: zeb4")
  zeb4_run_test(short_help 0 ARGS -h OUTPUT "usage: zeb4")
  zeb4_run_test(short_version 0 ARGS -V OUTPUT "^zeb4 [0-9]+\\.[0-9]+")
  # A container by its path, whatever its name; the folder has no ZEB-4.EXE.
  zeb4_run_test(container_by_path 0 ARGS --headless --container=issue4.exe --script script.txt
                SCRIPT "wait 3000|shot a.png" COPY_AS ${zeb4_container} issue4.exe FILES a.png)
  zeb4_run_test(missing_container 2 ARGS --headless --container none.exe
                OUTPUT "zeb4: --container none.exe: no such file")
  zeb4_run_test(bad_option 2 ARGS --headless --frobnicate OUTPUT "zeb4: unknown option --frobnicate")
  zeb4_run_test(bad_start_at 2 ARGS --headless --start-at unused
                OUTPUT "zeb4: option --start-at: no screen shows 'unused'; items: song-1 ... song-7, intro, ")
  zeb4_run_test(bad_script 2 ARGS --headless --script script.txt SCRIPT "wait 10|tap Esc|jump 3"
                OUTPUT "zeb4: script.txt line 3: unknown command 'jump'")
  zeb4_run_test(missing_script 2 ARGS --headless --script none.txt
                OUTPUT "zeb4: cannot read script none.txt")
  zeb4_run_test(no_display 2 OUTPUT "zeb4: no display")
  # No container in the DOS directory: the magazine's message, status 1.
  zeb4_run_test(no_container 1 ARGS --headless
                OUTPUT "File \"ZEB-4.EXE\" Not Found")
  zeb4_run_test(no_container_nosb 1 ARGS --headless nosb
                OUTPUT "File \"ZEB-4.EXE\" Not Found")
  # A script that outlasts the time limit is cut short with 124; one that
  # ends first ends the run with 0 (script_captures below).
  zeb4_run_test(time_limit_nosb 124 NOISE ARGS --headless --max-time=2 --script script.txt nosb
                SCRIPT "wait 1000|shot a.png|state a.json|wait 5000" FILES a.png a.json)
  # With the default magazine: the time limit ends a run without a script
  # with 124; a script's end ends its run with 0, its shot, state and the WAV
  # file written.
  zeb4_run_test(time_limit 124 ARGS --headless --max-time 2 COPY ${zeb4_container})
  zeb4_run_test(script_captures 0
                ARGS --headless --max-time 5 --script script.txt --wav out.wav
                SCRIPT "wait 4000|shot a.png|state a.json|tap Enter|wait 100|shot b.png"
                COPY ${zeb4_container} FILES a.png a.json b.png out.wav)
  # Through the intro, out of the main menu, past the closing picture: the
  # closing text runs through and the magazine ends normally, long before the
  # script's last wait or the time limit (which would give 124).
  zeb4_run_test(whole_run 0 ARGS --headless --max-time 300 --script script.txt --wav out.wav
                SCRIPT "wait 4000|tap Space|wait 4000|tap Space|wait 4000|tap Esc|wait 4000|tap Esc|wait 4000|tap Space|wait 600000"
                COPY ${zeb4_container} FILES out.wav)
endif()
