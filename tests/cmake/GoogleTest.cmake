# Found before CMake's own GoogleTest module (tests/CMakeLists.txt puts this folder first
# on CMAKE_MODULE_PATH), so every `include(GoogleTest)` in a test folder gets it. It loads
# the real module once and wraps gtest_discover_tests so that each test it finds gets a
# CTest TIMEOUT: a test waiting for something that never comes (a dialog, a child
# process, a notification) then fails on its own instead of hanging the whole run.
include_guard(GLOBAL)
include(${CMAKE_ROOT}/Modules/GoogleTest.cmake)

if(NOT DEFINED ZINGA_TEST_TIMEOUT)
  if(ZINGA_SANITIZE OR ZINGA_FUZZ)
    set(ZINGA_TEST_TIMEOUT 900)
  else()
    set(ZINGA_TEST_TIMEOUT 300)
  endif()
endif()
set(ZINGA_TEST_TIMEOUT ${ZINGA_TEST_TIMEOUT} CACHE STRING "Seconds one test may run")

# A TIMEOUT the caller gives in PROPERTIES comes later and so wins over this default.
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} PROPERTIES TIMEOUT ${ZINGA_TEST_TIMEOUT} ${ARGN})
endfunction()
