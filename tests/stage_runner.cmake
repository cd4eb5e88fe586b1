# The suite's own stage runner reports a failed step as a failed stage.
add_test(NAME scripts.stage_runner_reports_failed_steps
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/stages_test.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/stages-test)
