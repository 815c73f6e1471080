# Runs the generator into a fresh directory and fails unless every asset
# matches the committed one byte for byte.
set(names title.png start.png exit.png sita.png ball.png "Beat Rush.wav")

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${OUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "generator failed: ${result}")
endif()

set(problems "")
foreach(name IN LISTS names)
  if(NOT EXISTS "${EXPECTED_DIR}/${name}")
    list(APPEND problems "missing in sozai: ${name}")
  elseif(NOT EXISTS "${OUT_DIR}/${name}")
    list(APPEND problems "not generated: ${name}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                    "${OUT_DIR}/${name}" "${EXPECTED_DIR}/${name}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      list(APPEND problems "differs: ${name}")
    endif()
  endif()
endforeach()
if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "sozai/ is not what the generator makes "
                      "(run the assets target):\n  ${text}")
endif()
