# velmora_kit_tests([EXCLUDE name...]): one program per *_test.cpp of the
# calling tests/ folder, each on the headless backend, so that each can be
# built and run on its own. The names left out are built by the folder itself.
function(velmora_kit_tests)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    if(name IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    add_executable(kit_${name} ${source})
    target_link_libraries(kit_${name} PRIVATE velmora_test_support velmora_backend_headless
                          GTest::gtest_main)
    # The source tree as the test program sees it.
    target_compile_definitions(kit_${name} PRIVATE
      VELMORA_SOURCE_DIR="${VELMORA_TARGET_ROOT}${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(kit_${name} DISCOVERY_TIMEOUT 30)
  endforeach()
endfunction()
