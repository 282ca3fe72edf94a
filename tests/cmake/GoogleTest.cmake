# Found before CMake's own GoogleTest module (tests/CMakeLists.txt puts this folder first
# on CMAKE_MODULE_PATH): loads it, then gives every discovered test a TIMEOUT.
include(${CMAKE_ROOT}/Modules/GoogleTest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestTimeout.cmake)
