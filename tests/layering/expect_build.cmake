# Builds one probe target and checks the outcome:
#   cmake -DBUILD_DIR=... -DTARGET=... -DEXPECT=compiles|refused -P expect_build.cmake
# A refusal counts only when the compiler could not find the header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "compiles")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should compile but did not:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} should be refused but compiled")
elseif(NOT output MATCHES "No such file or directory|file not found")
  message(FATAL_ERROR "${TARGET} failed for another reason than a hidden header:\n${output}")
else()
  message(STATUS "${TARGET} refused as it should be")
endif()
