# Configures a small project of stand-in modules under the module table's check and
# checks the outcome:
#   cmake -DREPOSITORY=... -DSCRATCH=... -DCASE=<case> -P table_check.cmake
# Every case but "allowed" adds one edge the table forbids and must stop the
# configuration with the message that names it.

set(root ${SCRATCH}/${CASE})
file(REMOVE_RECURSE ${root})

# Stand-ins for the engine, mail, selfplay and the tests, linked as the table allows.
file(WRITE ${root}/source/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(LayeringTable LANGUAGES NONE)
include(${REPOSITORY}/cmake/ZingaLayering.cmake)
foreach(module engine mail selfplay editor tests)
  add_subdirectory(\${module})
endforeach()
zinga_check_layering()
")
file(WRITE ${root}/source/engine/CMakeLists.txt "
add_library(Zinga32 INTERFACE)
add_library(zinga_engine_cxx INTERFACE)
target_link_libraries(zinga_engine_cxx INTERFACE Zinga32)
")
file(WRITE ${root}/source/mail/CMakeLists.txt "
add_library(mail INTERFACE)
target_include_directories(mail INTERFACE \${CMAKE_CURRENT_SOURCE_DIR})
add_library(mail_private INTERFACE)
target_link_libraries(mail_private INTERFACE mail)
")
file(WRITE ${root}/source/selfplay/CMakeLists.txt "add_library(ZiSelf32 INTERFACE)\n")
file(WRITE ${root}/source/editor/CMakeLists.txt "
add_library(zinga INTERFACE)
target_link_libraries(zinga INTERFACE Zinga32 mail ZiSelf32)
")
file(WRITE ${root}/source/tests/CMakeLists.txt "
add_library(a_test INTERFACE)
target_link_libraries(a_test INTERFACE mail_private zinga_engine_cxx)
target_include_directories(a_test INTERFACE \${CMAKE_SOURCE_DIR})
")
file(WRITE ${root}/source/mail/mail.h "#pragma once\n")

if(CASE STREQUAL "allowed")
  set(expected "")
elseif(CASE STREQUAL "link_across")
  file(APPEND ${root}/source/mail/CMakeLists.txt
       "target_link_libraries(mail INTERFACE zinga_engine_cxx)\n")
  set(expected "mail \\(mail\\) may not link zinga_engine_cxx \\(engine\\)")
elseif(CASE STREQUAL "editor_engine_core")
  file(APPEND ${root}/source/editor/CMakeLists.txt
       "target_link_libraries(zinga INTERFACE zinga_engine_cxx)\n")
  set(expected "zinga \\(editor\\) may not link zinga_engine_cxx \\(engine\\)")
elseif(CASE STREQUAL "private_outside_tests")
  file(APPEND ${root}/source/selfplay/CMakeLists.txt
       "target_link_libraries(ZiSelf32 INTERFACE mail_private)\n")
  set(expected "ZiSelf32 \\(selfplay\\) links mail_private, which only tests may use")
elseif(CASE STREQUAL "include_folder_across")
  file(APPEND ${root}/source/mail/CMakeLists.txt
       "target_include_directories(mail INTERFACE \${CMAKE_SOURCE_DIR})\n")
  set(expected "mail \\(mail\\) searches .* for headers")
elseif(CASE STREQUAL "qt_in_a_qt_free_library")
  file(APPEND ${root}/source/selfplay/CMakeLists.txt
       "target_link_libraries(ZiSelf32 INTERFACE Qt6::Widgets)\n")
  set(expected "ZiSelf32 must stay free of Qt but links Qt6::Widgets")
elseif(CASE STREQUAL "include_climbing_out")
  file(WRITE ${root}/source/mail/climbing.h "#include \"../engine/core/geometry.h\"\n")
  set(expected "mail/climbing.h \\(mail\\) includes \"../engine/core/geometry.h\"")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${root}/source -B ${root}/build
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(expected STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the allowed project was refused:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${CASE}: the configuration went through")
elseif(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "${CASE}: refused, but not for the expected reason:\n${output}")
endif()
file(REMOVE_RECURSE ${root})
