# The Debian package, made by CPack from this build's own install rules, so
# it holds what `cmake --install` puts under /usr and nothing is listed
# twice. `scripts/package.sh` builds it; `cpack -G DEB` in a configured
# build folder does the same by hand.
if(NOT TARGET velmora)
  return()
endif()
include(GNUInstallDirs)

# What Debian asks of every package beyond the program: the licence and a
# changelog in its documentation folder, and lintian's one exception. Outside the default component, so
# that `cmake --install` stays as it is and only the package carries them.
set(VELMORA_DEBIAN_DIR "${PROJECT_BINARY_DIR}/debian")
configure_file("${PROJECT_SOURCE_DIR}/desktop/debian/changelog.in"
               "${VELMORA_DEBIAN_DIR}/changelog" @ONLY)
find_program(VELMORA_GZIP gzip)
if(VELMORA_GZIP)
  # -n keeps the name and time out, so the same changelog gives the same bytes.
  add_custom_command(OUTPUT "${VELMORA_DEBIAN_DIR}/changelog.gz"
    COMMAND "${VELMORA_GZIP}" -9nc "${VELMORA_DEBIAN_DIR}/changelog" > "${VELMORA_DEBIAN_DIR}/changelog.gz"
    DEPENDS "${VELMORA_DEBIAN_DIR}/changelog"
    VERBATIM)
  add_custom_target(velmora_debian_changelog ALL DEPENDS "${VELMORA_DEBIAN_DIR}/changelog.gz")
  install(FILES "${PROJECT_SOURCE_DIR}/desktop/debian/copyright" "${VELMORA_DEBIAN_DIR}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/velmora"
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_SOURCE_DIR}/desktop/debian/lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME velmora
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-in-a-row game for two players on one keyboard")
set(CPACK_PACKAGE_DESCRIPTION
"Two players share one keyboard and an upright grid of seven columns and six
rows. In turn they drop discs into a column, where each falls to the lowest
free cell; the first with four discs in a line, across, up and down or on
either diagonal, wins. A tune plays along.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/velmora/velmora")
# Dependencies come from the libraries the game is linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL draws no caption bar of its own on native Wayland, and GNOME draws
# none for it: libdecor does, through a plugin that nothing else asks for.
# A dependency, as without it the window on GNOME has no caption and no
# close box; the shared libraries' dependencies are added to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1-gtk")
set(CPACK_STRIP_FILES ON)
# One package of both components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
include(CPack)
