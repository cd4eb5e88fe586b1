# Fails on an #include that runs against the layers. Every source in a room
# (a folder of src/ or of tools/) may include its own room and the rooms
# listed for it below; nothing else. An include names a room by its path
# (src/ and tools/ are the include roots): "host/common/options.h" is in
# host/common, "zeb4-tool/common/bytes.h" in zeb4-tool.
# Run as: cmake -DSRC=<src folder> -DTOOLS=<tools folder> -P include_direction.cmake
#
#   host/zeb4 -> host/headless, host/window -> host/common -> control -> ...
#   host/web ------------------------------> host/common
#   host/common -> control -> browser -> screen -> platform
#                          -> music ------------> platform
#   host/*, tools -> io -> platform/little_endian.h
#
# Two exceptions, headers that include nothing but the standard library: the
# browser's menu tree and reader read the catalogue (control/catalogue.h),
# which is data only, where content lies in the container; io/ stores words
# with platform/little_endian.h, as the device models do.
cmake_minimum_required(VERSION 3.25)

set(host_below control platform io)
set(allowed_platform)
set(allowed_music platform)
set(allowed_screen platform)
set(allowed_browser screen platform)
set(allowed_control browser screen music platform)
set(allowed_io)
set(allowed_host/common ${host_below})
set(allowed_host/headless host/common ${host_below})
set(allowed_host/window host/common ${host_below})
set(allowed_host/web host/common ${host_below})
set(allowed_host/zeb4 host/headless host/window host/common ${host_below})
# The tool previews a container in the window host's session.
set(allowed_zeb4-tool control music platform io host/window host/common shared)
set(allowed_fontgen platform shared)
# What the generators and zeb4-tool share: tables with no includes of the project.
set(allowed_shared)
set(allowed_composer music)
set(allowed_picgen)
set(allowed_icongen)

set(src_rooms platform music screen browser control io
              host/common host/headless host/window host/web host/zeb4)
set(tool_rooms zeb4-tool fontgen composer picgen icongen shared)
set(rooms ${src_rooms} ${tool_rooms})
set(data_headers control/catalogue.h platform/little_endian.h)
set(data_headers_for_browser control/catalogue.h)
set(data_headers_for_io platform/little_endian.h)

if(NOT SRC OR NOT TOOLS)
  message(FATAL_ERROR "SRC and TOOLS (the src and tools folders to scan) are not set")
endif()

# The room an include path lies in, or "" for one outside every room.
function(room_of path out)
  set(found "")
  foreach(room ${rooms})
    string(LENGTH "${room}/" length)
    string(SUBSTRING "${path}" 0 ${length} prefix)
    if(prefix STREQUAL "${room}/")
      set(found ${room})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults)
set(scanned 0)
foreach(room ${rooms})
  if(room IN_LIST src_rooms)
    set(root ${SRC})
  else()
    set(root ${TOOLS})
  endif()
  file(GLOB_RECURSE sources RELATIVE ${root} ${root}/${room}/*.h ${root}/${room}/*.cpp)
  foreach(source ${sources})
    room_of(${source} own)
    if(NOT own STREQUAL room)
      continue()  # a deeper room's file, scanned as that room
    endif()
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      room_of(${header} target)
      if(target STREQUAL "" OR target STREQUAL room)
        continue()  # its own room, or no room (same folder, generated, tests)
      endif()
      if(target IN_LIST allowed_${room} OR header IN_LIST data_headers_for_${room})
        continue()
      endif()
      set(allowed "${allowed_${room}}")
      if(allowed)
        list(JOIN allowed ", " allowed)
      else()
        set(allowed "no other room")
      endif()
      list(APPEND faults "${source} includes ${header}: ${room}/ may include ${allowed}")
    endforeach()
  endforeach()
endforeach()

# Every folder with sources under host/ is a room of its own.
file(GLOB host_folders LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/host/*)
foreach(folder ${host_folders})
  if(IS_DIRECTORY ${SRC}/${folder} AND NOT folder IN_LIST src_rooms)
    list(APPEND faults "${folder} is no room of the include check")
  endif()
endforeach()
file(GLOB stray RELATIVE ${SRC} ${SRC}/host/*.h ${SRC}/host/*.cpp)
foreach(source ${stray})
  list(APPEND faults "${source} lies in no room of host/")
endforeach()

# The data headers that lower layers may read stay data.
foreach(header ${data_headers})
  file(STRINGS ${SRC}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    list(APPEND faults "${header} is read from below and may include only standard headers: ${line}")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
if(scanned EQUAL 0)
  message(FATAL_ERROR "no source found under ${SRC} or ${TOOLS}")
endif()
