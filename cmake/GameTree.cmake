# Lays out the game tree under ${GAME_TREE}; the executable runs from Bin/Game.
# Every step names its outputs and inputs, so a build with nothing changed runs none of them and
# a changed source under data/ redoes only what is made from it.
set(GAME_TREE ${CMAKE_BINARY_DIR}/game)
set(GAME_WORKDIR ${GAME_TREE}/Bin/Game)
set(DATA_DIR ${CMAKE_SOURCE_DIR}/data)

set_target_properties(vantorel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GAME_WORKDIR})

set(GAME_TREE_OUTPUTS)

# The folders, also those that stay empty until the game writes into them: made at configure
# time, and again by the steps below should the tree have been removed since.
set(GAME_TREE_DIRS
  Data/System Data/GamePlay Data/Effects Data/Reactor Data/Scenes Data/Cutscene Data/GUI
  Objects/Warheads Saves Resultados Video Bin/Game)
set(MKDIRS)
foreach(d ${GAME_TREE_DIRS})
  list(APPEND MKDIRS ${GAME_TREE}/${d})
endforeach()
file(MAKE_DIRECTORY ${MKDIRS})

# Lists of source files: written only when the list changes, so that a step depending on one
# also runs when a file of its folder was removed.
function(write_source_list path)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}\n")
endfunction()

# data/game: each file copied on its own.
file(GLOB_RECURSE GAME_DATA_FILES CONFIGURE_DEPENDS RELATIVE ${DATA_DIR}/game ${DATA_DIR}/game/*)
list(SORT GAME_DATA_FILES)
set(GAME_DATA_COPIES)
foreach(f ${GAME_DATA_FILES})
  add_custom_command(OUTPUT ${GAME_TREE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${DATA_DIR}/game/${f} ${GAME_TREE}/${f}
    DEPENDS ${DATA_DIR}/game/${f}
    VERBATIM)
  list(APPEND GAME_DATA_COPIES ${GAME_TREE}/${f})
endforeach()
list(APPEND GAME_TREE_OUTPUTS ${GAME_DATA_COPIES})

set(OGRE_PLUGIN_FOLDER ${OGRE_PLUGIN_DIR})
if(NOT OGRE_PLUGIN_FOLDER)
  set(OGRE_PLUGIN_FOLDER /usr/lib/x86_64-linux-gnu/OGRE)
endif()
configure_file(${DATA_DIR}/plugins.cfg.in ${CMAKE_BINARY_DIR}/plugins.cfg @ONLY)
add_custom_command(OUTPUT ${GAME_WORKDIR}/plugins.cfg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/plugins.cfg ${GAME_WORKDIR}/plugins.cfg
  DEPENDS ${CMAKE_BINARY_DIR}/plugins.cfg
  VERBATIM)
list(APPEND GAME_TREE_OUTPUTS ${GAME_WORKDIR}/plugins.cfg)

find_file(GUI_FONT_FILE LiberationSans-Bold.ttf PATHS /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
if(NOT GUI_FONT_FILE)
  message(FATAL_ERROR "LiberationSans-Bold.ttf not found: install fonts-liberation")
endif()
add_custom_command(OUTPUT ${GAME_TREE}/Data/GUI/LiberationSans-Bold.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${GUI_FONT_FILE} ${GAME_TREE}/Data/GUI/LiberationSans-Bold.ttf
  DEPENDS ${GUI_FONT_FILE}
  VERBATIM)
list(APPEND GAME_TREE_OUTPUTS ${GAME_TREE}/Data/GUI/LiberationSans-Bold.ttf)

# The settings files are put in place only when missing, never over the player's own: a stamp
# marks the step done for the defaults as they are.
set(SETTINGS_STAMP ${CMAKE_BINARY_DIR}/game-settings.stamp)
add_custom_command(OUTPUT ${SETTINGS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_WORKDIR}
  COMMAND ${CMAKE_COMMAND} -DSRC=${DATA_DIR}/defaults/config.ini -DDST=${GAME_WORKDIR}/config.ini
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
  COMMAND ${CMAKE_COMMAND} -DSRC=${DATA_DIR}/defaults/ctrlConfig.ini -DDST=${GAME_WORKDIR}/ctrlConfig.ini
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${SETTINGS_STAMP}
  DEPENDS ${DATA_DIR}/defaults/config.ini ${DATA_DIR}/defaults/ctrlConfig.ini
          ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
  VERBATIM)
list(APPEND GAME_TREE_OUTPUTS ${SETTINGS_STAMP})

# Resource archives: one Zip per folder under data/paks/, packed again when that folder changes.
foreach(pak StoryImgs Core Char)
  file(GLOB_RECURSE pak_files CONFIGURE_DEPENDS ${DATA_DIR}/paks/${pak}/*)
  list(SORT pak_files)
  set(pak_list ${CMAKE_BINARY_DIR}/game-sources/pak-${pak}.txt)
  write_source_list(${pak_list} ${pak_files})
  add_custom_command(OUTPUT ${GAME_TREE}/Data/System/${pak}.pak
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_TREE}/Data/System
    COMMAND ${CMAKE_COMMAND} -E chdir ${DATA_DIR}/paks/${pak}
            ${CMAKE_COMMAND} -E tar cf ${GAME_TREE}/Data/System/${pak}.pak --format=zip .
    DEPENDS ${pak_files} ${pak_list}
    VERBATIM)
  list(APPEND GAME_TREE_OUTPUTS ${GAME_TREE}/Data/System/${pak}.pak)
endforeach()

# The data builder reads the copied tree and the sources under data/ (all but data/game, which
# it sees through the copies) and writes caches, tables, meshes, sounds and the film. Its
# outputs are not known here, so a stamp stands for them.
file(GLOB_RECURSE BUILDER_SOURCES CONFIGURE_DEPENDS ${DATA_DIR}/*)
list(FILTER BUILDER_SOURCES EXCLUDE REGEX "^${DATA_DIR}/game/")
list(SORT BUILDER_SOURCES)
set(BUILDER_SOURCE_LIST ${CMAKE_BINARY_DIR}/game-sources/builder.txt)
write_source_list(${BUILDER_SOURCE_LIST} ${BUILDER_SOURCES} ${GAME_DATA_COPIES})
set(BUILDER_STAMP ${CMAKE_BINARY_DIR}/game-data.stamp)
add_custom_command(OUTPUT ${BUILDER_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MKDIRS}
  COMMAND ${CMAKE_COMMAND} -DBUILDER=$<TARGET_FILE:databuilder> -DDATA_DIR=${DATA_DIR} -DWORKDIR=${GAME_WORKDIR}
          -DSTAMP=${BUILDER_STAMP} -DINPUTS=${BUILDER_SOURCE_LIST} -P ${CMAKE_SOURCE_DIR}/cmake/RunDataBuilder.cmake
  DEPENDS databuilder ${BUILDER_SOURCES} ${BUILDER_SOURCE_LIST} ${GAME_DATA_COPIES}
          ${CMAKE_SOURCE_DIR}/cmake/RunDataBuilder.cmake
  WORKING_DIRECTORY ${GAME_WORKDIR}
  COMMENT "Building the game data in ${GAME_TREE}"
  VERBATIM)
list(APPEND GAME_TREE_OUTPUTS ${BUILDER_STAMP})

add_custom_target(game_tree ALL DEPENDS ${GAME_TREE_OUTPUTS})
add_dependencies(game_tree databuilder vantorel)
