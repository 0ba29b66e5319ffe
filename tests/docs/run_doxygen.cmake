# Runs doxygen on the project's Doxyfile with the output in OUTPUT, from SOURCE_DIR so the
# Doxyfile's relative paths hold. Fails on a missing doxygen, a failed run, or any line
# doxygen prints (the Doxyfile makes every warning an error as well).
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P run_doxygen.cmake
find_program(DOXYGEN doxygen)
if(NOT DOXYGEN)
  message(FATAL_ERROR "doxygen is not installed: install Debian's package doxygen "
                      "(scripts/setup.sh --tests does)")
endif()
file(MAKE_DIRECTORY ${OUTPUT})
file(WRITE ${OUTPUT}/Doxyfile "@INCLUDE = ${SOURCE_DIR}/Doxyfile\nOUTPUT_DIRECTORY = ${OUTPUT}\n")
execute_process(COMMAND ${DOXYGEN} ${OUTPUT}/Doxyfile
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "doxygen found undocumented or badly documented API "
                      "(status ${status}):\n${out}${err}")
endif()
if(NOT EXISTS ${OUTPUT}/html/classzembra_1_1MenuBar.html)
  message(FATAL_ERROR "doxygen wrote no page for zembra::MenuBar into ${OUTPUT}/html")
endif()
