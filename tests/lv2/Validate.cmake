# Runs lv2_validate on every Turtle file of the bundle; any error fails.
file(GLOB turtle ${BUNDLE}/*.ttl)
execute_process(COMMAND ${VALIDATE} ${turtle} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "error:")
  message(FATAL_ERROR "lv2_validate failed:\n${output}")
endif()
message("${output}")
