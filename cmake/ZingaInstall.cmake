# Where an installation puts things, and the rules that put programs and libraries
# there. Everything is found relative to the programs themselves, so an installed
# tree works under any prefix (and unpacked from the package anywhere):
#
#   <prefix>/bin/                 the programs people start (zinga, zinga-tool, and
#                                 zinga-play as a link into lib/zinga)
#   <prefix>/lib/zinga/           our shared libraries (private: no headers are
#                                 installed), the provider libraries, and the program
#                                 folder a self-playing program is built from
#                                 (zinga-selfrun, zinga-play, libZinga32.so.0 and the
#                                 placeholder files)
#   <prefix>/share/zinga/         read-only data: the gallery, examples/, help/
#
# Programs in bin/ find the libraries through the run path $ORIGIN/../lib/zinga,
# libraries and programs in lib/zinga through $ORIGIN. platform::dataDir() finds
# share/zinga from the program's own folder; the build tree mirrors that layout in
# <build>/share/zinga (ZINGA_BUILD_DATA_DIR), so the same lookup works there. A
# module with data of its own (the editor's help pages) installs it into
# ${ZINGA_INSTALL_DATA_DIR}/<folder> and writes or links it into
# ${ZINGA_BUILD_DATA_DIR}/<folder>.
include(GNUInstallDirs)

set(ZINGA_INSTALL_BIN_DIR bin)
set(ZINGA_INSTALL_LIB_DIR lib/zinga)
set(ZINGA_INSTALL_DATA_DIR share/zinga)
set(ZINGA_BUILD_DATA_DIR ${CMAKE_BINARY_DIR}/share/zinga)

# zinga_install_program(<target>): installs a program into bin/, finding the
# libraries in lib/zinga.
function(zinga_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/../${ZINGA_INSTALL_LIB_DIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${ZINGA_INSTALL_BIN_DIR})
endfunction()

# zinga_install_private_program(<target>): installs a helper program into lib/zinga
# (beside the libraries it uses).
function(zinga_install_private_program target)
  get_target_property(build_with_install ${target} BUILD_WITH_INSTALL_RPATH)
  if(NOT build_with_install)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${ZINGA_INSTALL_LIB_DIR})
endfunction()

# zinga_install_library(<target>...): installs shared libraries into lib/zinga with
# their versioned names only (nobody links against them from outside).
function(zinga_install_library)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${ZINGA_INSTALL_LIB_DIR} NAMELINK_SKIP)
  endforeach()
endfunction()
