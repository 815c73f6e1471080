# The game's files include only the game's own folders and platform/. They
# are compiled against a folder that holds links to those alone, so that
# "kit/..." is not there to be found and a game file that includes the kit
# does not build.
file(STRINGS "${PROJECT_SOURCE_DIR}/cmake/game_rooms.txt" VELMORA_GAME_ROOMS REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/cmake/game_rooms.txt")
set(VELMORA_GAME_INCLUDE_DIR "${PROJECT_BINARY_DIR}/game_include")
file(MAKE_DIRECTORY "${VELMORA_GAME_INCLUDE_DIR}")
foreach(room ${VELMORA_GAME_ROOMS})
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${room}" "${VELMORA_GAME_INCLUDE_DIR}/${room}" SYMBOLIC)
endforeach()

# velmora_game_includes(TARGET): TARGET compiled as the game is.
function(velmora_game_includes target)
  target_include_directories(${target} PRIVATE "${VELMORA_GAME_INCLUDE_DIR}")
endfunction()
