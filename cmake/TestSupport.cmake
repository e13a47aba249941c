# The tests' support library (temporary game trees, the game harness and its players): the tests
# link it, and so does the benchmark that plays the game through its window. It uses GoogleTest's
# assertions, so GTest must be found first.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_support PUBLIC headless_world vantorel_game GTest::gtest)
target_compile_definitions(test_support PUBLIC
  GAME_TREE_DIR="${GAME_TREE}"
  GAME_EXECUTABLE="$<TARGET_FILE:vantorel>"
  DATABUILDER_EXECUTABLE="$<TARGET_FILE:databuilder>"
  REPO_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
# Compiled on its own: it includes X11's headers, whose macros (None, Status, ...) would break the
# files batched after it.
vantorel_compile_alone(tests/support/WindowClose.cpp)
