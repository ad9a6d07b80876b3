# The floors of src/: salvo_floor(NAME [DEPENDS floor...] [LIBS target...])
#
# Each floor is the static library salvo_NAME built from src/NAME/. It links the
# floors it DEPENDS on and compiles against a view of the source tree (a folder of
# symbolic links in the build tree) holding only itself and the floors beneath it,
# so `#include "boot/game.h"` from a lower floor is "no such file".
#
# A floor's bindings (its *_lua.cpp files and what sits in src/NAME/lua/) build as
# salvo_NAME_lua, on the floor, the Lua runtime (the floor SALVO_BINDINGS_RUNTIME,
# whose own bindings of the engine stay in it) and the bindings beneath; the logic,
# salvo_NAME, needs the runtime only where it DEPENDS on it (it holds Lua values).
#
# Every floor has src/NAME/register.h: NAME::Register() (and NAME::RegisterLua() where
# it has register_lua.cpp). Nothing registers itself: a program links the floors it
# uses with salvo_link_floors, which writes its salvo::RegisterFloors() calling theirs
# in floor order.

set(SALVO_FLOOR_VIEWS ${CMAKE_BINARY_DIR}/floors)
set(SALVO_BINDINGS_RUNTIME lua)

# What every floor and everything built on them compiles with.
add_library(salvo_common INTERFACE)
target_compile_definitions(salvo_common INTERFACE GLM_FORCE_SILENT_WARNINGS RAPIDJSON_HAS_STDSTRING=1)
target_include_directories(salvo_common SYSTEM INTERFACE /usr/include/stb)
set(SALVO_ALL_FLOOR_TARGETS "")
set(SALVO_FLOOR_TABLE "")
set(SALVO_FLOORS_WITH_BINDINGS "")
set(SALVO_FLOOR_ORDER "")
set(SALVO_REGISTER_DIR ${CMAKE_BINARY_DIR}/register)
file(WRITE ${SALVO_REGISTER_DIR}/include/register_floors.h
  "#pragma once\n// Written by cmake/floors.cmake for each program: the registrations of the floors it links.\n"
  "namespace salvo {\n// Calls every linked floor's Register (and RegisterLua) in floor order; again does nothing.\n"
  "void RegisterFloors();\n}  // namespace salvo\n")

# The view of one library: symbolic links to the given folders of src/.
function(salvo_floor_view target)
  set(view ${SALVO_FLOOR_VIEWS}/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

function(salvo_floor name)
  cmake_parse_arguments(F "" "" "DEPENDS;LIBS" ${ARGN})
  # Everything beneath: the floors named and everything beneath them.
  set(beneath "")
  foreach(dep ${F_DEPENDS})
    if(NOT DEFINED SALVO_FLOOR_BENEATH_${dep})
      message(FATAL_ERROR "floor ${name} stands on ${dep}, which is not a floor beneath it")
    endif()
    list(APPEND beneath ${dep} ${SALVO_FLOOR_BENEATH_${dep}})
  endforeach()
  list(REMOVE_DUPLICATES beneath)
  list(SORT beneath)
  set(SALVO_FLOOR_BENEATH_${name} "${beneath}" PARENT_SCOPE)
  set(SALVO_FLOOR_ORDER ${SALVO_FLOOR_ORDER} ${name} PARENT_SCOPE)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${name}/register.h)
    message(FATAL_ERROR "floor ${name} has no src/${name}/register.h (${name}::Register)")
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/${name}/register_lua.cpp)
    set(SALVO_FLOOR_HAS_LUA_${name} ON PARENT_SCOPE)
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  set(bindings "")
  if(NOT name STREQUAL SALVO_BINDINGS_RUNTIME)
    set(bindings ${sources})
    set(binding_files "(_lua\\.cpp$|/src/${name}/lua/)")
    list(FILTER bindings INCLUDE REGEX "${binding_files}")
    list(FILTER sources EXCLUDE REGEX "${binding_files}")
  endif()

  set(target salvo_${name})
  add_library(${target} STATIC ${sources})
  target_compile_options(${target} PRIVATE ${SALVO_WARNINGS})
  target_link_libraries(${target} PUBLIC salvo_common)
  foreach(dep ${F_DEPENDS})
    target_link_libraries(${target} PUBLIC salvo_${dep})
  endforeach()
  if(F_LIBS)
    target_link_libraries(${target} PUBLIC ${F_LIBS})
  endif()
  salvo_floor_view(${target} ${name} ${beneath})
  set(all ${SALVO_ALL_FLOOR_TARGETS} ${target})
  list(JOIN beneath " " beneath_text)
  set(table "${SALVO_FLOOR_TABLE}${name}: ${beneath_text}\n")

  if(bindings)
    set(above ${SALVO_BINDINGS_RUNTIME})
    add_library(${target}_lua STATIC ${bindings})
    target_compile_options(${target}_lua PRIVATE ${SALVO_WARNINGS})
    target_link_libraries(${target}_lua PUBLIC salvo_common)
    # The runtime may come later in the list (util's); links resolve at generate time.
    target_link_libraries(${target}_lua PUBLIC ${target} salvo_${above})
    foreach(lower ${beneath})
      if(TARGET salvo_${lower}_lua)
        target_link_libraries(${target}_lua PUBLIC salvo_${lower}_lua)
      endif()
    endforeach()
    list(APPEND all ${target}_lua)
    # Its view needs the runtime's floors: made once every floor is known.
    set(SALVO_FLOOR_BINDINGS_${name} ${above} PARENT_SCOPE)
    set(SALVO_FLOOR_LUA_TARGET_${name} ${target}_lua PARENT_SCOPE)
    set(SALVO_FLOORS_WITH_BINDINGS ${SALVO_FLOORS_WITH_BINDINGS} ${name} PARENT_SCOPE)
  endif()
  set(SALVO_ALL_FLOOR_TARGETS ${all} PARENT_SCOPE)
  set(SALVO_FLOOR_TABLE "${table}" PARENT_SCOPE)
endfunction()

# After the last floor: the list that programs link, the table the floor test
# reads, and the probes that show an include climbing fails to build.
macro(salvo_floors_done)
  file(WRITE ${CMAKE_BINARY_DIR}/floors.txt "${SALVO_FLOOR_TABLE}")
  foreach(floor ${SALVO_FLOORS_WITH_BINDINGS})
    set(above ${SALVO_FLOOR_BINDINGS_${floor}})
    set(view ${floor} ${SALVO_FLOOR_BENEATH_${floor}} ${above} ${SALVO_FLOOR_BENEATH_${above}})
    list(REMOVE_DUPLICATES view)
    salvo_floor_view(salvo_${floor}_lua ${view})
    list(JOIN view " " view_text)
    file(APPEND ${CMAKE_BINARY_DIR}/floors.txt "${floor}_lua: ${view_text}\n")
  endforeach()

  # A floor's file may include its own floor and the ones beneath...
  add_library(floor_probe_allowed OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/architecture/probes/allowed.cpp)
  target_link_libraries(floor_probe_allowed PRIVATE salvo_common)
  salvo_floor_view(floor_probe_allowed manifest ${SALVO_FLOOR_BENEATH_manifest})
  # ...and nothing above: the same floor including the game host does not build.
  add_library(floor_probe_climbing OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/architecture/probes/climbing.cpp)
  target_link_libraries(floor_probe_climbing PRIVATE salvo_common)
  salvo_floor_view(floor_probe_climbing manifest ${SALVO_FLOOR_BENEATH_manifest})
  # A logic floor that holds no Lua values builds without the runtime: its view and
  # its include path have neither the runtime's headers nor Lua's.
  foreach(probe logic_without_lua logic_without_lua_c)
    add_library(floor_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/architecture/probes/${probe}.cpp)
    # With salvo_manifest's usage requirements: what its logic compiles with.
    target_link_libraries(floor_probe_${probe} PRIVATE salvo_manifest)
    salvo_floor_view(floor_probe_${probe} manifest ${SALVO_FLOOR_BENEATH_manifest})
  endforeach()
endmacro()

# The floors the sources include ("engine/...", "lua/..."), with the headers of
# their own folder followed one level: what a benchmark or fuzz target stands on.
function(salvo_floors_included out)
  set(found "")
  set(files ${ARGN})
  foreach(f ${ARGN})
    get_filename_component(dir ${f} DIRECTORY)
    file(STRINGS ${f} local REGEX "^#include \"[a-z_]+\\.h\"")
    foreach(line ${local})
      string(REGEX REPLACE "^#include \"([a-z_]+\\.h)\".*" "\\1" h "${line}")
      if(EXISTS ${dir}/${h})
        list(APPEND files ${dir}/${h})
      endif()
    endforeach()
  endforeach()
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      if(DEFINED SALVO_FLOOR_BENEATH_${folder})
        list(APPEND found ${folder})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A program, test or benchmark links the floors it names and those beneath them
# (ordinary static links: only what is used comes in), compiles against their view,
# and gets register/<target>.cpp: its salvo::RegisterFloors(). A floor's bindings
# beneath the runtime (salvo_util_lua) come in when the runtime does.
function(salvo_link_floors target)
  set(closure "")
  foreach(floor ${ARGN})
    # A floor named with its bindings above the runtime: the runtime too (tests/util).
    list(APPEND closure ${floor} ${SALVO_FLOOR_BENEATH_${floor}} ${SALVO_FLOOR_BINDINGS_${floor}}
         ${SALVO_FLOOR_BENEATH_${SALVO_FLOOR_BINDINGS_${floor}}})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(includes "")
  set(calls "")
  set(view "")
  foreach(floor ${SALVO_FLOOR_ORDER})
    if(NOT floor IN_LIST closure)
      continue()
    endif()
    list(APPEND view ${floor})
    target_link_libraries(${target} PRIVATE salvo_${floor})
    target_compile_definitions(${target} PRIVATE SALVO_LINKS_${floor}=1)
    string(APPEND includes "#include \"${floor}/register.h\"\n")
    string(APPEND calls "    ${floor}::Register();\n")
    if(SALVO_FLOOR_HAS_LUA_${floor})
      set(above ${SALVO_FLOOR_BINDINGS_${floor}})
      if(NOT above OR above IN_LIST closure)
        if(above)
          target_link_libraries(${target} PRIVATE ${SALVO_FLOOR_LUA_TARGET_${floor}})
        endif()
        string(APPEND calls "    ${floor}::RegisterLua();\n")
      endif()
    endif()
  endforeach()
  set(source ${SALVO_REGISTER_DIR}/${target}.cpp)
  set(text "// Written by cmake/floors.cmake: the floors ${target} links, in floor order.\n")
  string(APPEND text "#include \"register_floors.h\"\n\n${includes}\nnamespace salvo {\n\n")
  string(APPEND text "void RegisterFloors() {\n${calls}}\n\n}  // namespace salvo\n")
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE ${source})
  salvo_floor_view(${target} ${view})
  target_include_directories(${target} PRIVATE ${SALVO_REGISTER_DIR}/include)
endfunction()
