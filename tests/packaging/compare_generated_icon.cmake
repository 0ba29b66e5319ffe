# Runs the icon generator into OUTPUT and fails unless every file it writes matches the
# committed copy in COMMITTED, so a changed picture cannot go out with stale icons.
# cmake -DGENERATOR=... -DCOMMITTED=... -DOUTPUT=... -P compare_generated_icon.cmake
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the icon generator failed: ${result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT}" "${OUTPUT}/*")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "the generator writes [${generated}] but app/icon holds [${committed}]; "
                      "run scripts/make-app-icon.sh")
endif()
foreach(name IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}/${name}"
                          "${COMMITTED}/${name}" RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "app/icon/${name} is not what the generator draws; "
                        "run scripts/make-app-icon.sh and commit the result")
  endif()
endforeach()
list(LENGTH generated count)
message(STATUS "all ${count} icon files match the generator")
