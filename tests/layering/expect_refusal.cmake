# Runs the layering check on a fixture and passes only when it fails with a
# message matching EXPECT (CMake wraps long messages: spaces and line breaks
# count as one space).
#   cmake -DROOT=<fixture tree> -DMAP=<module map> -DEXPECT=<regex> -P expect_refusal.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DMAP=${MAP} -P ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check accepted ${MAP}:\n${out}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
if(NOT flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "the check failed, but not with \"${EXPECT}\":\n${out}")
endif()
