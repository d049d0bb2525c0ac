# Lua 5.1 from Debian's source package (fetched by tools/setup/lua.sh into .deps/lua5.1):
# the static library lua51, the compiler luac, and vorlund_compile_lua for data scripts.
#
# The interpreter is compiled as C++: its errors are then C++ exceptions (LUAI_THROW throws),
# so a script error raised through a C function of the game unwinds that function's frames
# and runs its destructors, where longjmp would skip them and leak or corrupt what they own.
# The persistence library (Platform/LuaPersist) includes the interpreter's internal headers,
# which is why the project builds Lua itself instead of using the -dev package.

set(VORLUND_LUA_DIR ${CMAKE_SOURCE_DIR}/.deps/lua5.1 CACHE PATH "Unpacked Lua 5.1 source tree")
if(NOT EXISTS ${VORLUND_LUA_DIR}/src/lapi.c)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/setup/lua.sh RESULT_VARIABLE lua_setup_result)
  if(NOT EXISTS ${VORLUND_LUA_DIR}/src/lapi.c)
    message(FATAL_ERROR "Lua 5.1 source missing in ${VORLUND_LUA_DIR} (tools/setup/lua.sh: ${lua_setup_result})")
  endif()
endif()

set(lua_src ${VORLUND_LUA_DIR}/src)
# The core and the libraries the game opens; io, os and package are never opened.
set(lua_sources
  lapi.c lcode.c ldebug.c ldo.c ldump.c lfunc.c lgc.c llex.c lmem.c lobject.c lopcodes.c
  lparser.c lstate.c lstring.c ltable.c ltm.c lundump.c lvm.c lzio.c
  lauxlib.c lbaselib.c ldblib.c lmathlib.c lstrlib.c ltablib.c)
list(TRANSFORM lua_sources PREPEND ${lua_src}/)
set_source_files_properties(${lua_sources} ${lua_src}/luac.c ${lua_src}/print.c PROPERTIES LANGUAGE CXX)

# Debian's luaconf.h names the multiarch folder of module paths (unused: no package library).
set(lua_generated ${CMAKE_BINARY_DIR}/lua)
# Written only when it changes, so that a new configure rebuilds nothing.
file(CONFIGURE OUTPUT ${lua_generated}/lua5.1-deb-multiarch.h
     CONTENT "#define DEB_HOST_MULTIARCH \"${CMAKE_LIBRARY_ARCHITECTURE}\"\n")

add_library(lua51 STATIC ${lua_sources})
target_include_directories(lua51 SYSTEM PUBLIC ${lua_src} ${lua_generated})
# The interpreter's own code is not the project's: its warnings are not ours to mend.
target_compile_options(lua51 PRIVATE -w)
if(VORLUND_SANITIZE)
  # The sanitizer build also checks every use of the C API.
  target_compile_definitions(lua51 PUBLIC LUA_USE_APICHECK)
  # The interpreter turns numbers into table indexes by a plain cast and checks the result
  # afterwards (a number beyond int never matches its index): clang's check of that cast
  # would stop every script using such keys, so it is left out for the interpreter alone.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(lua51 PRIVATE -fno-sanitize=float-cast-overflow)
  endif()
endif()

add_executable(luac ${lua_src}/luac.c ${lua_src}/print.c)
target_link_libraries(luac PRIVATE lua51)
target_compile_options(luac PRIVATE -w)

# vorlund_compile_lua(target source_dir output_dir): an ALL target compiling every .lua below
# source_dir to a .luac of the same relative name below output_dir.
function(vorlund_compile_lua target source_dir output_dir)
  file(GLOB_RECURSE scripts CONFIGURE_DEPENDS ${source_dir}/*.lua)
  set(outputs)
  foreach(script ${scripts})
    file(RELATIVE_PATH relative ${source_dir} ${script})
    string(REGEX REPLACE "\\.lua$" ".luac" relative ${relative})
    set(output ${output_dir}/${relative})
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:luac> -o ${output} ${script}
      DEPENDS ${script} luac
      COMMENT "Compiling script ${relative}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
