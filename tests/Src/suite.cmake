# The game's tests build their sheet databases with the sheet tool.
target_link_libraries(${exe} PRIVATE SheetTool)
# Script fixtures are compiled with the project's own compiler.
vorlund_compile_lua(test_lua_fixtures ${VORLUND_FIXTURES}/lua/data/lua ${CMAKE_BINARY_DIR}/fixtures/lua/data/lua)
add_dependencies(${exe} test_lua_fixtures)
# The sound, level, peer and viewer tests run on the built sample sheets, sounds, levels, scripts and
# skeleton packs; the level
# tests read the level tool's path lists too.
target_link_libraries(${exe} PRIVATE LevelTool)
foreach(data_target datasheets sample_sounds config_data sample_levels data_lua sample_effects sample_textures
        sample_gui sample_skeletons)
  if(TARGET ${data_target})
    add_dependencies(${exe} ${data_target})
  endif()
endforeach()
# The program tests start the game itself; under Xvfb they close its window through Xlib.
add_dependencies(${exe} vorlund)
target_compile_definitions(${exe} PRIVATE VORLUND_GAME_PATH="$<TARGET_FILE:vorlund>")
find_package(X11 REQUIRED)
target_link_libraries(${exe} PRIVATE X11::X11)
# The picture tests decode the sample DXT textures with the DDS tool.
target_link_libraries(${exe} PRIVATE DDSTool)
