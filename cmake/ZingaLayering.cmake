# The layering the build enforces.
#
# Headers: a library publishes only the headers it names. zinga_header_tree() links
# them into a tree of their own under <build>/include/<name>, keeping the spelling its
# users already write ("core/engine_document.h", <platform/registry.h>), and makes that
# tree the only include folder the library passes on. Everything else in a module's
# folder is private to it: its own sources find it beside themselves, its tests through
# the module's <library>_private target.
#
# Links: zinga_check_layering() compares every link of every target of ours with the
# module table below and stops the configuration on an edge the table does not allow;
# it also refuses include folders outside a target's module and quoted includes
# that climb ("../") out of their module.
# A target of tests/, fuzz/ or bench/ may link anything (tests are the module's own);
# a <library>_private target may be linked by nothing else.

# zinga_header_tree(<tree> [PREFIX <folder>] [HEADERS <file>...] [FOLDERS <folder>...])
# Links the named headers (or whole folders) of the current source folder into
# <build>/include/<tree>/<folder>/ and returns the tree's root in ZINGA_TREE_<tree>.
function(zinga_header_tree tree)
  cmake_parse_arguments(arg "" "PREFIX" "HEADERS;FOLDERS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${tree})
  set(destination ${root})
  if(arg_PREFIX)
    set(destination ${root}/${arg_PREFIX})
  endif()
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${destination})
  foreach(entry IN LISTS arg_HEADERS arg_FOLDERS)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${tree} publishes ${entry}, which does not exist in "
                          "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    get_filename_component(name ${entry} NAME)
    file(CREATE_LINK ${source} ${destination}/${name} SYMBOLIC)
  endforeach()
  set(ZINGA_TREE_${tree} ${root} PARENT_SCOPE)
endfunction()

# The module table: which libraries of ours the targets of each module may link. A
# module may always link its own targets and those of base/ (level 0).
set(ZINGA_LAYERS
  engine
  engine/media
  engine/qt
  platform
  editlib
  import
  mail
  mail/providers/mime
  mail/providers/mapi
  mail/providers/vim
  selfplay
  export
  player
  tools
  gallery
  editor)
set(ZINGA_LAYER_engine "")
set(ZINGA_LAYER_engine/media Zinga32 zinga_engine_cxx)
set(ZINGA_LAYER_engine/qt Zinga32 zinga_engine_cxx zinga_media)
set(ZINGA_LAYER_platform Zinga32 zinga_engine_message_host)
set(ZINGA_LAYER_editlib Zinga32 zinga_engine_cxx)
set(ZINGA_LAYER_import Zinga32 zinga_engine_cxx ZiEdit32)
set(ZINGA_LAYER_mail zinga_platform zinga_platform_core zmapi_api zvim_api)
set(ZINGA_LAYER_mail/providers/mime "")
set(ZINGA_LAYER_mail/providers/mapi zinga_mime)
set(ZINGA_LAYER_mail/providers/vim zinga_mime)
set(ZINGA_LAYER_selfplay "")
set(ZINGA_LAYER_export Zinga32 zinga_engine_cxx zinga_media_mixing)
set(ZINGA_LAYER_player Zinga32 zinga_engine_cxx zinga_media)
set(ZINGA_LAYER_tools Zinga32 zinga_engine_cxx ZiEdit32 ZiPict32 zinga_import_cxx ZiSelf32
                      zinga_video_export)
set(ZINGA_LAYER_gallery Zinga32 zinga_engine_cxx ZiEdit32 ZiPict32)
# The editor sees the engine only through zinga32.h and the Qt window's header.
set(ZINGA_LAYER_editor Zinga32 ZingaQt ZiEdit32 ZiPict32 mail ZiSelf32 zinga_platform
                       zinga_platform_core zinga_engine_messages zinga_video_export)
# Libraries that must not link Qt.
set(ZINGA_QT_FREE Zinga32 zinga_engine_cxx zinga_media zinga_media_mixing zinga_video_export ZiEdit32 ZiPict32 ZiSelf32
                  zinga_platform_core zinga-play zinga-tool zinga-selfrun)

function(zinga_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    zinga_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The module (a row of the table, or tests/fuzz/bench) a folder of the tree belongs to.
function(zinga_module_of directory out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${directory})
  set(found "")
  foreach(layer ${ZINGA_LAYERS} base tests fuzz bench)
    string(LENGTH "${layer}" length)
    string(LENGTH "${found}" found_length)
    if((relative STREQUAL layer OR relative MATCHES "^${layer}/") AND length GREATER found_length)
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(zinga_check_layering)
  zinga_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(errors "")
  foreach(target ${targets})
    get_target_property(directory ${target} SOURCE_DIR)
    zinga_module_of(${directory} module)
    if(module MATCHES "^(tests|fuzz|bench)$" OR target STREQUAL "zinga_warnings")
      continue()
    endif()
    if(module STREQUAL "")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${directory})
      list(APPEND errors "${target} (${relative}) belongs to no module of the table")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      # (Imported targets such as Qt's are not visible here: judged by name.)
      if(link MATCHES "^Qt6::" AND target IN_LIST ZINGA_QT_FREE)
        list(APPEND errors "${target} must stay free of Qt but links ${link}")
      endif()
      if(NOT TARGET "${link}" OR link STREQUAL "zinga_warnings")
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(link_directory ${link} SOURCE_DIR)
      zinga_module_of(${link_directory} link_module)
      if(link MATCHES "_private$" AND NOT link_module STREQUAL module)
        list(APPEND errors "${target} (${module}) links ${link}, which only tests may use")
      elseif(NOT link_module STREQUAL module AND NOT link_module STREQUAL "base"
             AND NOT link IN_LIST ZINGA_LAYER_${module})
        list(APPEND errors "${target} (${module}) may not link ${link} (${link_module})")
      endif()
    endforeach()
    # A target finds headers only in its own module's folder and in published trees.
    get_target_property(includes ${target} INCLUDE_DIRECTORIES)
    get_target_property(interface_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(include IN LISTS includes interface_includes)
      if(include MATCHES "NOTFOUND$" OR include MATCHES "^\\$<")
        continue()
      endif()
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${include})
      string(FIND "${include}/" "${CMAKE_BINARY_DIR}/include/" published)
      if(relative MATCHES "^\\.\\./" OR published EQUAL 0)
        continue()
      endif()
      zinga_module_of(${include} include_module)
      if(NOT include_module STREQUAL module)
        list(APPEND errors "${target} (${module}) searches ${include} for headers")
      endif()
    endforeach()
  endforeach()
  # A quoted include that climbs out of its folder must stay in its module.
  foreach(layer ${ZINGA_LAYERS} base)
    file(GLOB_RECURSE sources ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    foreach(source ${sources})
      file(STRINGS ${source} climbs REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
      if(NOT climbs)
        continue()
      endif()
      zinga_module_of(${source} source_module)
      get_filename_component(source_folder ${source} DIRECTORY)
      foreach(line ${climbs})
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
        get_filename_component(resolved ${source_folder}/${included} ABSOLUTE)
        zinga_module_of(${resolved} included_module)
        if(NOT included_module STREQUAL source_module)
          file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
          list(APPEND errors "${relative} (${source_module}) includes \"${included}\"")
        endif()
      endforeach()
    endforeach()
  endforeach()

  if(errors)
    list(REMOVE_DUPLICATES errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "The module table does not allow:\n  ${text}\n"
                        "(see cmake/ZingaLayering.cmake and the README)")
  endif()
endfunction()
