# Helpers for the project's own targets.
#
# Modules register their component types from static initialisers, so a
# module is always linked whole (a plain static link would drop registrars no
# one calls). CMake refuses a library linked both whole and plain, so every
# link to a module goes through these helpers.

# grinhouse_module(name SOURCES ... MODULES <project modules> DEPS <libraries>
#                  PRIVATE_DEPS <libraries>)
function(grinhouse_module name)
  cmake_parse_arguments(M "" "" "SOURCES;MODULES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE grinhouse_warnings ${M_PRIVATE_DEPS})
  foreach(mod ${M_MODULES})
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${mod}>")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY GRINHOUSE_MODULES ${name})
endfunction()

# Links modules whole.
function(grinhouse_link_modules target)
  foreach(mod ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${mod}>")
  endforeach()
endfunction()

# Links every engine module whole (call after engine/ was added).
function(grinhouse_link_engine target)
  get_property(mods GLOBAL PROPERTY GRINHOUSE_MODULES)
  foreach(mod ${mods})
    if(mod MATCHES "^engine_")
      grinhouse_link_modules(${target} ${mod})
    endif()
  endforeach()
endfunction()

# Links the game and the whole engine.
function(grinhouse_link_all target)
  grinhouse_link_engine(${target})
  grinhouse_link_modules(${target} game)
endfunction()
