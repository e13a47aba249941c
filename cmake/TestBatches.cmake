# Registers a GoogleTest program's tests with CTest in batches: one CTest test runs up to BATCH_SIZE
# tests of one suite in one process. Starting a test program is not free: it loads the engine's, the
# GUI's and the video decoder's libraries (some 190, most of them the decoder's codecs) under the
# sanitizers, about a second of a processor, longer than most tests take. A batch pays that once.
# Each test still runs whole in its batch, with its own fixture, and the output names it when it
# fails; the batch (named after its suite, numbered when a suite takes more than one) fails with it.
#
#   vantorel_add_test_batches(tests_core BATCH_SIZE 8 WORKING_DIRECTORY dir ALONE_SUITES A B
#                             PROPERTIES TIMEOUT 900 ...)
#
# The tests of the ALONE_SUITES keep a process each (CTest names them as GoogleTest does).
#
# The tests are listed after each build of the program, as gtest_discover_tests lists them.
function(vantorel_add_test_batches target)
  cmake_parse_arguments(arg "" "BATCH_SIZE;WORKING_DIRECTORY;FILTER" "PROPERTIES;ALONE_SUITES" ${ARGN})
  string(REPLACE ";" "," alone "${arg_ALONE_SUITES}")
  if(NOT arg_BATCH_SIZE)
    set(arg_BATCH_SIZE 8)
  endif()
  if(NOT arg_FILTER)
    set(arg_FILTER "*")
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_list.cmake)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DFILTER=${arg_FILTER}
            -DBATCH_SIZE=${arg_BATCH_SIZE} "-DALONE=${alone}" -DOUT=${list_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/ListTestBatches.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  # Read by CTest: one test per batch, each with the properties given.
  set(properties "")
  foreach(p ${arg_PROPERTIES})
    string(APPEND properties " [==[${p}]==]")
  endforeach()
  file(GENERATE OUTPUT ${ctest_file} CONTENT "if(EXISTS [==[${list_file}]==])
  include([==[${list_file}]==])
  foreach(i RANGE 1 \${batch_count})
    if(i GREATER \${batch_count})
      break()
    endif()
    add_test(\${batch_name_\${i}} [==[$<TARGET_FILE:${target}>]==] --gtest_filter=\${batch_filter_\${i}})
    set_tests_properties(\${batch_name_\${i}} PROPERTIES WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]${properties})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
