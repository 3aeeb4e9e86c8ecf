# The engine never includes the game: engine/ must not name game/ headers.
file(GLOB_RECURSE files ${ROOT}/engine/*.hpp ${ROOT}/engine/*.cpp)
foreach(f ${files})
  file(STRINGS ${f} bad REGEX "#include[ \t]*[\"<]game/")
  if(bad)
    message(SEND_ERROR "${f} includes the game: ${bad}")
  endif()
endforeach()
