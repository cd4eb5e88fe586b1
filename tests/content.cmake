# The default magazine's tests: test_content reads the generated pieces, and
# the built container is checked with zeb4-tool.
if(TARGET test_content AND ZEB4_CONTENT)
  target_compile_definitions(test_content PRIVATE ZEB4_CONTENT_DIR="${ZEB4_CONTENT_DIR}")
  target_link_libraries(test_content PRIVATE PNG::PNG ZLIB::ZLIB)
  add_dependencies(test_content zeb4_content_pieces)
endif()
if(ZEB4_CONTENT AND ZEB4_CONTAINER_BUILT)
  add_test(NAME content.container_check COMMAND zeb4-tool check ${CMAKE_BINARY_DIR}/ZEB-4.EXE)
endif()
if(TARGET test_content)
  add_dependencies(test_content zeb4-compose)
endif()
