# Runs `collection ARGS` (joined by '|') and checks that it refuses: a failure status, nothing on
# standard output, and standard error beginning with "collection: " and EXPECT_ERROR.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND "${COLLECTION}" ${ARGS}
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "collection succeeded, expected a refusal: ${out}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "a refusal printed \"${out}\"")
endif()
string(FIND "${err}" "collection: ${EXPECT_ERROR}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "standard error does not begin with \"collection: ${EXPECT_ERROR}\": ${err}")
endif()
