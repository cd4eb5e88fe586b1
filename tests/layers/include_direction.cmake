# Fails on an #include that runs against the layers. Every source under src/
# may include its own folder and the folders listed for it below; nothing
# else. Run as: cmake -DSRC=<src folder> -P include_direction.cmake
#
#   host -> control -> browser -> screen -> platform
#                   -> music ------------> platform
#
#   host -> io -> platform/little_endian.h
#
# Two exceptions, headers that include nothing but the standard library: the
# browser's menu tree and reader read the catalogue (control/catalogue.h),
# which is data only, where content lies in the container; io/ stores words
# with platform/little_endian.h, as the device models do.
cmake_minimum_required(VERSION 3.25)

set(allowed_platform)
set(allowed_music platform)
set(allowed_screen platform)
set(allowed_browser screen platform)
set(allowed_control browser screen music platform)
set(allowed_host control platform io)
set(allowed_io)
set(layers platform music screen browser control host io)
set(data_headers control/catalogue.h platform/little_endian.h)
set(data_headers_for_browser control/catalogue.h)
set(data_headers_for_io platform/little_endian.h)

if(NOT SRC)
  message(FATAL_ERROR "SRC (the src folder to scan) is not set")
endif()

set(faults)
foreach(layer ${layers})
  file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/${layer}/*.h ${SRC}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${SRC}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" folder "${header}")
      if(folder STREQUAL layer OR NOT folder IN_LIST layers)
        continue()  # its own folder, or not a layer of src/ (generated, tests)
      endif()
      if(folder IN_LIST allowed_${layer} OR header IN_LIST data_headers_for_${layer})
        continue()
      endif()
      list(APPEND faults "${source} includes ${header}: ${layer}/ may include ${allowed_${layer}}")
    endforeach()
  endforeach()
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
