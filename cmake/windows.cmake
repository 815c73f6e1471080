# What a Windows build needs beyond the compiler (cmake/mingw-w64.cmake):
# libpng, which Debian ships for MinGW only as source; GoogleTest from its
# source; and, when cross building on Linux, Wine to run the tests.

# libpng from `apt-get source libpng1.6`, unpacked in _deps/ of the build
# folder by scripts/windows.sh, with its own prebuilt configuration.
file(GLOB VELMORA_LIBPNG_FOUND LIST_DIRECTORIES true "${CMAKE_BINARY_DIR}/_deps/libpng1.6-*")
list(FILTER VELMORA_LIBPNG_FOUND INCLUDE REGEX "/libpng1\\.6-[^/]*$")
list(SORT VELMORA_LIBPNG_FOUND)
list(POP_BACK VELMORA_LIBPNG_FOUND VELMORA_LIBPNG_DEFAULT)
set(VELMORA_LIBPNG_SOURCE "${VELMORA_LIBPNG_DEFAULT}" CACHE PATH
    "Debian's libpng1.6 source package, unpacked")
if(NOT EXISTS "${VELMORA_LIBPNG_SOURCE}/png.h")
  message(FATAL_ERROR "No libpng source (VELMORA_LIBPNG_SOURCE='${VELMORA_LIBPNG_SOURCE}'): "
                      "run scripts/windows.sh, which fetches it, or unpack `apt-get source "
                      "libpng1.6` in ${CMAKE_BINARY_DIR}/_deps")
endif()
find_package(ZLIB REQUIRED)
include(cmake/libpng_source.cmake)
velmora_libpng_from_source("${VELMORA_LIBPNG_SOURCE}")

if(VELMORA_TESTS)
  set(VELMORA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian: googletest)")
  if(NOT EXISTS "${VELMORA_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "${VELMORA_GTEST_SOURCE} holds no GoogleTest; install googletest")
  endif()
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory("${VELMORA_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Programs built here run under Wine, which shows this machine's root as
# drive Z:; paths handed to them are prefixed with VELMORA_TARGET_ROOT.
if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(VELMORA_TARGET_ROOT "Z:")
  set(VELMORA_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "The Wine prefix the tests run in")
  find_program(VELMORA_WINE wine)
  if(VELMORA_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${VELMORA_WINEPREFIX} WINEDEBUG=-all ${VELMORA_WINE})
  endif()
  # Listing the tests needs Wine: done when ctest runs, not at every build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
