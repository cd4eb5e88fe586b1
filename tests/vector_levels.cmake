# The renderer and the mixer once more with their vector level capped by
# ZEB4_VECTOR, as a benchmark or a user on an older processor would run them.
foreach(level scalar sse2 avx2)
  add_test(NAME vector_level.${level}
           COMMAND test_platform --gtest_filter=VectorLevels.TheEnvironmentCapsTheLevel)
  add_test(NAME vector_level.${level}.mixer
           COMMAND test_music --gtest_filter=MixPass.TheEnvironmentCapsTheFastestPass)
  set_tests_properties(vector_level.${level} vector_level.${level}.mixer
                       PROPERTIES ENVIRONMENT ZEB4_VECTOR=${level})
endforeach()
