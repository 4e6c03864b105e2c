# Helpers shared by the subsystem folders.

function(tavrex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One static library per subsystem folder, made of every source in it.
# EXCLUDE names subfolders whose sources form libraries of their own
# (tavrex_library), such as the window-free logic of a subsystem.
function(tavrex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(NOT sources)
    # A subsystem whose first sources have not landed yet still links.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(sources ${placeholder})
  endif()
  add_library(tavrex_${name} STATIC ${sources})
  target_include_directories(tavrex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tavrex_${name} PUBLIC ${ARG_DEPS})
  tavrex_warnings(tavrex_${name})
endfunction()

# A static library of one subfolder of a subsystem folder (every source in it).
function(tavrex_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  add_library(tavrex_${name} STATIC ${sources})
  target_include_directories(tavrex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tavrex_${name} PUBLIC ${ARG_DEPS})
  tavrex_warnings(tavrex_${name})
endfunction()
