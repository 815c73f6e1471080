# The web build (scripts/web.sh, with Debian's emscripten): libpng and zlib
# from Debian's source packages, unpacked in _deps/ of the build folder, and
# the game as velmora.js and velmora.wasm for the page in web/.

function(velmora_web_source package marker out)
  file(GLOB found LIST_DIRECTORIES true "${CMAKE_BINARY_DIR}/_deps/${package}-*")
  list(FILTER found INCLUDE REGEX "/${package}-[^/]*$")
  list(SORT found)
  list(POP_BACK found newest)
  if(NOT EXISTS "${newest}/${marker}")
    message(FATAL_ERROR "No ${package} source in ${CMAKE_BINARY_DIR}/_deps: run scripts/web.sh, "
                        "which fetches it")
  endif()
  set(${out} "${newest}" PARENT_SCOPE)
endfunction()

velmora_web_source(zlib zlib.h VELMORA_ZLIB_SOURCE)
file(GLOB VELMORA_ZLIB_FILES "${VELMORA_ZLIB_SOURCE}/*.c")
list(FILTER VELMORA_ZLIB_FILES EXCLUDE REGEX "/(gz[a-z]*|example|minigzip)\\.c$")
add_library(velmora_zlib STATIC ${VELMORA_ZLIB_FILES})
target_include_directories(velmora_zlib SYSTEM PUBLIC "${VELMORA_ZLIB_SOURCE}")
target_compile_options(velmora_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS velmora_zlib)

velmora_web_source(libpng1.6 png.h VELMORA_LIBPNG_SOURCE)
include(cmake/libpng_source.cmake)
velmora_libpng_from_source("${VELMORA_LIBPNG_SOURCE}")

set(VELMORA_WITH_SDL OFF)
set(VELMORA_TESTS OFF)

# The backend's C++ and its browser side, linked into velmora.js.
function(velmora_web_program)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/kit/backends/web/*.cpp")
  set(library "${PROJECT_SOURCE_DIR}/kit/backends/web/web_library.js")
  # The sound's rounds on the game's thread (kit/sound/woken_thread.h).
  target_compile_definitions(velmora_kit PUBLIC VELMORA_NO_THREADS)
  add_library(velmora_backend_web OBJECT ${sources})
  target_include_directories(velmora_backend_web PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(velmora_backend_web PRIVATE VELMORA_NO_THREADS)
  target_link_libraries(velmora_backend_web PUBLIC velmora_backend_shared)
  add_library(velmora_entry OBJECT shell/main.cpp)
  velmora_game_includes(velmora_entry)
  add_executable(velmora)
  target_link_libraries(velmora PRIVATE velmora_entry velmora_game velmora_backend_web velmora_kit)
  set(waits "['web_await_frame','web_wait_events','web_claim_instance','emscripten_sleep']")
  target_link_options(velmora PRIVATE
    "--js-library=${library}" -sASYNCIFY "-sASYNCIFY_IMPORTS=${waits}"
    -sALLOW_MEMORY_GROWTH -sINVOKE_RUN=0 -sMODULARIZE=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_web_mix_audio']"
    -sENVIRONMENT=web -O2)
  set_property(TARGET velmora APPEND PROPERTY LINK_DEPENDS "${library}")
endfunction()
