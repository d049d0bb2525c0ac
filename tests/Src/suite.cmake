# The game's most included headers, precompiled with the tests' own.
vorlund_precompile(${exe} "${CMAKE_SOURCE_DIR}/Src/Actors/Character/ActorCharacter.h"
  "${CMAKE_SOURCE_DIR}/Src/Actors/Dungeon/ActorPlayerDungeon.h" "${CMAKE_SOURCE_DIR}/Src/Navigation/NavMap.h"
  "${CMAKE_SOURCE_DIR}/Src/Lua/LuaCoroutine.h" "${CMAKE_SOURCE_DIR}/Src/Gfx/Object.h"
  "${CMAKE_SOURCE_DIR}/Src/Actors/Room/ActorRoom.h")
# The sound manager mock's code, compiled once.
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Support/MockSoundManager.cpp)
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
# The picture tests decode the sample DXT textures with the DDS tool and read the sample models'
# sources with the engine file tool; they draw the models it builds.
target_link_libraries(${exe} PRIVATE DDSTool ZefTool)
add_dependencies(${exe} sample_models)
# The world-map tests read models the engine file tool builds from the fixtures' sources.
file(GLOB fixture_links CONFIGURE_DEPENDS ${VORLUND_FIXTURES}/models/*.zeflink)
set(fixture_models)
foreach(source ${fixture_links})
  get_filename_component(stem ${source} NAME_WE)
  set(output ${CMAKE_BINARY_DIR}/fixtures/models/${stem}.zef)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fixtures/models
    COMMAND vorlund_zef build ${source} ${output}
    DEPENDS vorlund_zef ${source}
    COMMENT "Building the test model ${stem}.zef")
  list(APPEND fixture_models ${output})
endforeach()
add_custom_target(test_models DEPENDS ${fixture_models})
add_dependencies(${exe} test_models)
# The round trip of a saved world is a program of its own, run twice as fresh processes.
add_executable(world_round_trip ${CMAKE_CURRENT_SOURCE_DIR}/Support/WorldRoundTrip.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/Src/Database/SheetTestFolder.cpp)
target_link_libraries(world_round_trip PRIVATE Src TestSupport SheetTool LevelTool GTest::gtest)
vorlund_no_coverage(world_round_trip)
target_include_directories(world_round_trip PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(world_round_trip PRIVATE VORLUND_FIXTURES="${VORLUND_FIXTURES}"
                           VORLUND_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VORLUND_BINARY_DIR="${CMAKE_BINARY_DIR}")
set_target_properties(world_round_trip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(${exe} world_round_trip)
# The peer scenario tests are programs of their own that name their scenario, steps and run at
# file level alike: each is compiled alone.
file(GLOB peer_scenarios ${CMAKE_CURRENT_SOURCE_DIR}/Src/Actors/Game/*PeersTest.cpp)
set_source_files_properties(${peer_scenarios} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
