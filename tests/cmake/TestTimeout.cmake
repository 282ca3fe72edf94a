# Wraps gtest_discover_tests so that each test it finds gets a CTest TIMEOUT: a test
# waiting for something that never comes (a dialog, a child process, a notification)
# then fails on its own instead of hanging the whole run. Included right after CMake's
# GoogleTest module each time that module is loaded (see GoogleTest.cmake and
# FindGTest.cmake here, which test folders reach through `include(GoogleTest)` and
# `find_package(GTest)`), since loading it again brings back the plain function.
if(NOT DEFINED ZINGA_TEST_TIMEOUT)
  if(ZINGA_SANITIZE OR ZINGA_FUZZ)
    set(ZINGA_TEST_TIMEOUT 900)
  else()
    set(ZINGA_TEST_TIMEOUT 300)
  endif()
  set(ZINGA_TEST_TIMEOUT ${ZINGA_TEST_TIMEOUT} CACHE STRING "Seconds one test may run")
endif()

# A TIMEOUT the caller gives in PROPERTIES comes later and so wins over this default.
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} PROPERTIES TIMEOUT ${ZINGA_TEST_TIMEOUT} ${ARGN})
endfunction()
