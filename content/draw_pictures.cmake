# Draws every picture of the catalogue into OUT with PICGEN, asking TOOL
# (zeb4-tool names picture) which they are, then touches OUT/pictures.stamp.
# Run as: cmake -DTOOL=... -DPICGEN=... -DOUT=... -P draw_pictures.cmake
execute_process(COMMAND ${TOOL} names picture OUTPUT_VARIABLE names RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR names STREQUAL "")
  message(FATAL_ERROR "zeb4-tool names picture failed (${status})")
endif()
string(REGEX REPLACE "\n$" "" names "${names}")
string(REPLACE "\n" ";" names "${names}")
foreach(name ${names})
  execute_process(COMMAND ${PICGEN} ${name} -o ${OUT}/${name}.png RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zeb4-picgen ${name} failed (${status})")
  endif()
endforeach()
file(TOUCH ${OUT}/pictures.stamp)
