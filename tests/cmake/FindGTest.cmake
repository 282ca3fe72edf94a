# Found before CMake's own FindGTest module, which loads the GoogleTest module again:
# runs it, then gives every discovered test a TIMEOUT (see TestTimeout.cmake).
include(${CMAKE_ROOT}/Modules/FindGTest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestTimeout.cmake)
