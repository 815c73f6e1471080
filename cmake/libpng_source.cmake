# libpng built from a source folder (Debian's libpng1.6 source package) with
# its own prebuilt configuration, as PNG::PNG over ZLIB::ZLIB: for the
# builds whose compiler Debian ships no libpng for.
function(velmora_libpng_from_source source)
  set(files png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
      pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
  list(TRANSFORM files PREPEND "${source}/")
  add_library(velmora_libpng STATIC ${files})
  configure_file("${source}/scripts/pnglibconf.h.prebuilt"
                 "${CMAKE_BINARY_DIR}/libpng/pnglibconf.h" COPYONLY)
  target_include_directories(velmora_libpng SYSTEM PUBLIC "${source}" "${CMAKE_BINARY_DIR}/libpng")
  target_compile_options(velmora_libpng PRIVATE -w)
  target_link_libraries(velmora_libpng PUBLIC ZLIB::ZLIB)
  add_library(PNG::PNG ALIAS velmora_libpng)
endfunction()
