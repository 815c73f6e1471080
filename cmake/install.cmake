# `cmake --install`: the game goes out of PATH's way in libexec, its assets
# under share, and bin/velmora is the launcher that starts it in a folder of
# the user's own (desktop/velmora.in says how).
if(NOT TARGET velmora)
  return()
endif()
include(GNUInstallDirs)

set(VELMORA_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/velmora")
set(VELMORA_DATA_DIR "${CMAKE_INSTALL_DATADIR}/velmora")

install(TARGETS velmora RUNTIME DESTINATION "${VELMORA_GAME_DIR}")
install(FILES
    "${PROJECT_SOURCE_DIR}/sozai/title.png"
    "${PROJECT_SOURCE_DIR}/sozai/start.png"
    "${PROJECT_SOURCE_DIR}/sozai/exit.png"
    "${PROJECT_SOURCE_DIR}/sozai/sita.png"
    "${PROJECT_SOURCE_DIR}/sozai/ball.png"
    "${PROJECT_SOURCE_DIR}/sozai/Beat Rush.wav"
  DESTINATION "${VELMORA_DATA_DIR}/sozai")

# The launcher finds the other folders relative to its own, so a moved
# prefix still works; that needs them all inside the prefix.
foreach(path IN ITEMS "${CMAKE_INSTALL_BINDIR}" "${VELMORA_GAME_DIR}" "${VELMORA_DATA_DIR}")
  if(IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "the launcher needs ${path} relative to the install prefix")
  endif()
endforeach()
file(RELATIVE_PATH VELMORA_LIBEXEC_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${VELMORA_GAME_DIR}")
file(RELATIVE_PATH VELMORA_DATA_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${VELMORA_DATA_DIR}")
configure_file("${PROJECT_SOURCE_DIR}/desktop/velmora.in"
               "${PROJECT_BINARY_DIR}/desktop/velmora" @ONLY)
install(PROGRAMS "${PROJECT_BINARY_DIR}/desktop/velmora"
        DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/desktop/io.github.velmora.velmora.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/desktop/io.github.velmora.velmora.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 48 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/desktop/icons/velmora-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME velmora.png)
endforeach()
