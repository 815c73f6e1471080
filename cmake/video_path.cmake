# What the SDL backend reads of a Wayland session before it chooses its
# video driver: libwayland-client, which SDL's package brings anyway, and
# the folder libdecor loads its caption plugins from.
if(TARGET velmora_backend_sdl)
  pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
  if(WAYLAND_CLIENT_FOUND)
    target_link_libraries(velmora_backend_sdl PUBLIC PkgConfig::WAYLAND_CLIENT)
    target_compile_definitions(velmora_backend_sdl PRIVATE VELMORA_WITH_WAYLAND=1)
  else()
    message(STATUS "No libwayland-client (Debian: libwayland-dev): on Wayland the window goes where SDL puts it")
  endif()
  # Debian's libdecor-0-0 looks in its multiarch folder.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    target_compile_definitions(velmora_backend_sdl PRIVATE
      VELMORA_LIBDECOR_PLUGIN_DIR="/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/libdecor/plugins-1")
  endif()
endif()
