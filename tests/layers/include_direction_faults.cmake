# The include check on a small tree of its own: one that keeps the rooms
# passes, and each include against them is named.
# Run as: cmake -DCHECK=<include_direction.cmake> -DWORK=<scratch folder> -P ...
cmake_minimum_required(VERSION 3.25)

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/control/catalogue.h "#pragma once\n")
  file(WRITE ${root}/src/platform/little_endian.h "#pragma once\n")
  file(WRITE ${root}/src/host/common/options.h "#include \"control/catalogue.h\"\n")
  file(WRITE ${root}/src/host/headless/headless_host.h "#include \"host/common/options.h\"\n")
  file(WRITE ${root}/src/host/window/sdl_host.h "#include \"host/common/options.h\"\n")
  file(WRITE ${root}/src/host/web/web_host.cpp "#include \"host/common/options.h\"\n")
  file(WRITE ${root}/src/host/zeb4/program.cpp
       "#include \"host/headless/headless_host.h\"\n#include \"host/window/sdl_host.h\"\n")
  file(WRITE ${root}/tools/zeb4-tool/preview.cpp "#include \"host/window/sdl_host.h\"\n")
endfunction()

function(run_check root out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root}/src -DTOOLS=${root}/tools -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE text)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

write_tree(${WORK}/clean)
run_check(${WORK}/clean result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a tree that keeps the rooms failed the check:\n${text}")
endif()

set(root ${WORK}/faults)
write_tree(${root})
file(APPEND ${root}/src/host/headless/headless_host.h "#include \"host/window/sdl_host.h\"\n")
file(APPEND ${root}/src/host/web/web_host.cpp "#include \"host/window/sdl_host.h\"\n")
file(APPEND ${root}/src/host/common/options.h "#include \"host/headless/headless_host.h\"\n")
file(APPEND ${root}/src/control/catalogue.h "#include \"platform/little_endian.h\"\n")
file(APPEND ${root}/tools/zeb4-tool/preview.cpp "#include \"host/web/web_host.h\"\n")
file(WRITE ${root}/src/io/files.cpp "#include \"zeb4-tool/bytes.h\"\n")
file(WRITE ${root}/src/host/stray.cpp "\n")
run_check(${root} result text)
if(result EQUAL 0)
  message(FATAL_ERROR "a tree with includes against the rooms passed the check")
endif()
foreach(fault
    "host/headless/headless_host.h includes host/window/sdl_host.h"
    "host/web/web_host.cpp includes host/window/sdl_host.h"
    "host/common/options.h includes host/headless/headless_host.h"
    "control/catalogue.h is read from below"
    "zeb4-tool/preview.cpp includes host/web/web_host.h"
    "io/files.cpp includes zeb4-tool/bytes.h: io/ may include no other room"
    "host/stray.cpp lies in no room")
  string(FIND "${text}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${fault}\":\n${text}")
  endif()
endforeach()
