# Runs the generator into fresh directories and fails unless every asset, and
# every desktop icon when ICON_EXPECTED_DIR is given, matches the committed
# one byte for byte.
set(names title.png start.png exit.png sita.png ball.png "Beat Rush.wav")
set(icon_names velmora-48.png velmora-64.png velmora-128.png velmora-256.png velmora.ico)

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
set(command "${GENERATOR}" "${OUT_DIR}")
if(ICON_EXPECTED_DIR)
  set(ICON_OUT_DIR "${OUT_DIR}/icons")
  file(MAKE_DIRECTORY "${ICON_OUT_DIR}")
  list(APPEND command "${ICON_OUT_DIR}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "generator failed: ${result}")
endif()

# compare(EXPECTED OUT LABEL NAME...): adds what differs to `problems`.
function(compare expected out label)
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS "${expected}/${name}")
      list(APPEND problems "missing in ${label}: ${name}")
    elseif(NOT EXISTS "${out}/${name}")
      list(APPEND problems "not generated: ${name}")
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                      "${out}/${name}" "${expected}/${name}"
                      RESULT_VARIABLE differs)
      if(NOT differs EQUAL 0)
        list(APPEND problems "differs: ${name}")
      endif()
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(problems "")
compare("${EXPECTED_DIR}" "${OUT_DIR}" sozai ${names})
if(ICON_EXPECTED_DIR)
  compare("${ICON_EXPECTED_DIR}" "${ICON_OUT_DIR}" desktop/icons ${icon_names})
endif()
if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "sozai/ or desktop/icons/ is not what the generator makes "
                      "(run the assets target):\n  ${text}")
endif()
