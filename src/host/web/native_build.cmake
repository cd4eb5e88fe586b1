# The web edition's native half. The ROM fonts are generated, and the default
# magazine's ZEB-4.EXE is built, by the native programs; the web build takes
# them from the native release build, configures that build when it is not
# there yet, and brings it up to date before it uses it.
set(ZEB4_NATIVE_DIR ${PROJECT_SOURCE_DIR}/build/release
    CACHE PATH "Native build whose zeb4-fontgen, zeb4-tool and ZEB-4.EXE the web edition uses")

if(NOT EXISTS ${ZEB4_NATIVE_DIR}/CMakeCache.txt)
  if(NOT ZEB4_NATIVE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build/release")
    message(FATAL_ERROR "ZEB4_NATIVE_DIR ${ZEB4_NATIVE_DIR} is not a configured build")
  endif()
  message(STATUS "Configuring the native release build for the web edition's tools")
  # The emscripten toolchain's settings must not reach the native build.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
                          ${CMAKE_COMMAND} --preset release
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the native release build failed")
  endif()
endif()

set(ZEB4_NATIVE_FONTGEN ${ZEB4_NATIVE_DIR}/tools/fontgen/zeb4-fontgen)
set(ZEB4_NATIVE_TOOL ${ZEB4_NATIVE_DIR}/tools/zeb4-tool)
set(ZEB4_NATIVE_CONTAINER ${ZEB4_NATIVE_DIR}/ZEB-4.EXE)
add_custom_target(zeb4_native_tools
  COMMAND ${CMAKE_COMMAND} --build ${ZEB4_NATIVE_DIR}
          --target zeb4-fontgen zeb4-tool zeb4_container
  BYPRODUCTS ${ZEB4_NATIVE_FONTGEN} ${ZEB4_NATIVE_TOOL} ${ZEB4_NATIVE_CONTAINER}
  COMMENT "Bringing the native tools and ZEB-4.EXE up to date in ${ZEB4_NATIVE_DIR}"
  VERBATIM)
