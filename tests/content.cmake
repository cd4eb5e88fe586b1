# The default magazine's tests: test_content reads the generated pieces and
# the built container, which is also checked with zeb4-tool.
add_dependencies(test_content zeb4-compose)
if(ZEB4_CONTENT)
  target_compile_definitions(test_content PRIVATE ZEB4_CONTENT_DIR="${ZEB4_CONTENT_DIR}"
                                                  ZEB4_CONTAINER="${CMAKE_BINARY_DIR}/ZEB-4.EXE")
  target_link_libraries(test_content PRIVATE PNG::PNG ZLIB::ZLIB)
  add_dependencies(test_content zeb4_content_pieces zeb4_container)
  add_test(NAME content.container_check COMMAND zeb4-tool check ${CMAKE_BINARY_DIR}/ZEB-4.EXE)
endif()
