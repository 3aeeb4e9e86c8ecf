# One road of the ad drill in the real program, headless, on a fresh data
# folder; then what it left: each design event of EVENTS exactly once in
# `grinhouse analytics export`, and the stored values of STORE.
#   cmake -DEXE=grinhouse -DDATA=dir -DDRILL=menu-rewards
#         -DEVENTS="Reward Ad Gems|..." -DSTORE="gems=50|..." -P ad_drill_check.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(COMMAND "${EXE}" --headless --data-dir "${DATA}" --ad-drill "${DRILL}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the ${DRILL} drill ended with ${rc}:\n${out}")
endif()
execute_process(COMMAND "${EXE}" analytics export --data-dir "${DATA}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE events ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "analytics export ended with ${rc}: ${err}")
endif()
string(REPLACE "|" ";" expected "${EVENTS}")
foreach(e IN LISTS expected)
  string(REGEX MATCHALL "\"event\":\"${e}\"" found "${events}")
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "\"${e}\" is in the export ${n} times, not once:\n${events}")
  endif()
endforeach()
string(REPLACE "|" ";" values "${STORE}")
foreach(kv IN LISTS values)
  string(REPLACE "=" ";" pair "${kv}")
  list(GET pair 0 key)
  list(GET pair 1 want)
  execute_process(COMMAND "${EXE}" store get "${key}" --data-dir "${DATA}" OUTPUT_VARIABLE got
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "stored ${key} is ${got}, not ${want}")
  endif()
endforeach()
message(STATUS "${DRILL}: done; ${EVENTS} once each; ${STORE}")
