# What the game's window and program show of themselves outside the picture:
# on Linux the window icon, compiled in, and the decoration hints set through
# Xlib, which also reads the desktop's scale and monitors; on Windows the
# program's icon, version and manifest resources.
if(TARGET velmora_backend_sdl)
  # The generated 64 x 64 icon as bytes in the program; a changed picture
  # makes CMake run again.
  set(icon "${PROJECT_SOURCE_DIR}/desktop/icons/velmora-64.png")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${icon}")
  file(READ "${icon}" icon_hex HEX)
  file(SIZE "${icon}" icon_size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," icon_bytes "${icon_hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" icon_bytes "${icon_bytes}")
  # Written beside and copied only when it differs, so that an unchanged
  # icon rebuilds nothing.
  file(WRITE "${PROJECT_BINARY_DIR}/generated/sdl_window_icon_png.cpp.new"
"// Made by cmake/window_look.cmake from desktop/icons/velmora-64.png.
#include \"kit/backends/sdl_window_look.h\"

const unsigned char kSdlWindowIconPng[] = {
${icon_bytes}};
const size_t kSdlWindowIconPngSize = ${icon_size};
")
  configure_file("${PROJECT_BINARY_DIR}/generated/sdl_window_icon_png.cpp.new"
                 "${PROJECT_BINARY_DIR}/generated/sdl_window_icon_png.cpp" COPYONLY)
  target_sources(velmora_backend_sdl PRIVATE "${PROJECT_BINARY_DIR}/generated/sdl_window_icon_png.cpp")

  # Xlib for the decoration hints; without it the game runs all the same.
  pkg_check_modules(X11 QUIET IMPORTED_TARGET x11)
  if(X11_FOUND)
    target_link_libraries(velmora_backend_sdl PUBLIC PkgConfig::X11)
    target_compile_definitions(velmora_backend_sdl PRIVATE VELMORA_WITH_X11=1)
    # libX11 1.7 and later let a lost connection end the game through its
    # own shutdown rather than exit() inside Xlib.
    include(CheckSymbolExists)
    set(CMAKE_REQUIRED_INCLUDES ${X11_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_LIBRARIES ${X11_LINK_LIBRARIES})
    check_symbol_exists(XSetIOErrorExitHandler "X11/Xlib.h" VELMORA_HAVE_X_IO_ERROR_EXIT)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(VELMORA_HAVE_X_IO_ERROR_EXIT)
      target_compile_definitions(velmora_backend_sdl PRIVATE VELMORA_HAVE_X_IO_ERROR_EXIT=1)
    endif()
    # RandR 1.5 monitors, for centring on the primary one where SDL sees a
    # single display; linked, not loaded by hand, as SDL's own package
    # already brings the library.
    pkg_check_modules(XRANDR QUIET IMPORTED_TARGET xrandr)
    if(XRANDR_FOUND)
      target_link_libraries(velmora_backend_sdl PUBLIC PkgConfig::XRANDR)
      target_compile_definitions(velmora_backend_sdl PRIVATE VELMORA_WITH_XRANDR=1)
    else()
      message(STATUS "No libXrandr (Debian: libxrandr-dev): the window is centred on SDL's first display")
    endif()
  else()
    message(STATUS "No Xlib (Debian: libx11-dev): the window gets no decoration hints")
  endif()
endif()

if(WIN32 AND TARGET velmora)
  enable_language(RC)
  # The licence's own copyright line, and the version in the four numbers
  # Windows shows.
  file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" VELMORA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(VELMORA_VERSION_${part} "${PROJECT_VERSION_${part}}")
    if(VELMORA_VERSION_${part} STREQUAL "")
      set(VELMORA_VERSION_${part} 0)
    endif()
  endforeach()
  set(VELMORA_ICO "${PROJECT_SOURCE_DIR}/desktop/icons/velmora.ico")
  set(VELMORA_MANIFEST "${PROJECT_BINARY_DIR}/windows/velmora.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/desktop/windows/velmora.manifest.in" "${VELMORA_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/desktop/windows/velmora.rc.in"
                 "${PROJECT_BINARY_DIR}/windows/velmora.rc" @ONLY)
  target_sources(velmora PRIVATE "${PROJECT_BINARY_DIR}/windows/velmora.rc")
  set_property(SOURCE "${PROJECT_BINARY_DIR}/windows/velmora.rc" APPEND PROPERTY
               OBJECT_DEPENDS "${VELMORA_ICO}" "${VELMORA_MANIFEST}")

  if(VELMORA_TESTS)
    # Reads the resources back out of velmora.exe as Windows does.
    add_executable(velmora-win-resource-probe "${PROJECT_SOURCE_DIR}/desktop/windows/tests/resource_probe.cpp")
    target_compile_definitions(velmora-win-resource-probe PRIVATE UNICODE _UNICODE)
    target_link_libraries(velmora-win-resource-probe PRIVATE version)
    add_test(NAME win32_resources
      COMMAND velmora-win-resource-probe "${VELMORA_TARGET_ROOT}$<TARGET_FILE:velmora>"
        "${PROJECT_VERSION}" "${VELMORA_COPYRIGHT}")
  endif()
endif()
