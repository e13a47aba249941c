# cmake -DOBJECT=<file.o> -P NoSanitizerCalls.cmake
# Fails when the object cannot be read or calls into a sanitizer's run time.
execute_process(COMMAND nm -u "${OBJECT}" RESULT_VARIABLE result OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm could not read ${OBJECT}: ${errors}")
endif()
string(REGEX MATCHALL "__(sanitizer|asan|ubsan)_[A-Za-z0-9_]*" calls "${symbols}")
if(calls)
  list(REMOVE_DUPLICATES calls)
  message(FATAL_ERROR "${OBJECT} calls the sanitizers' run time: ${calls}")
endif()
