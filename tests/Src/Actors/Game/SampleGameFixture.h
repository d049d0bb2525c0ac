// A test on the sample game's data: the sample databases and the compiled sample scripts (and,
// when the test asks, the sample levels) in a work folder of its own, the sheets read from it,
// and the log and every failed check captured while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

namespace GameTest
{
class CSampleGameFixture : public ::testing::Test
{
protected:
    // Whether the work folder also holds the sample levels, rooms, traps, props and lights.
    enum class ELevels
    {
        None,
        Sample
    };

    explicit CSampleGameFixture(ELevels levels = ELevels::None)
    {
        SheetTest::WriteSampleDatabases(m_folder);
        CopySampleScripts(m_folder);
        if (levels == ELevels::Sample)
            DungeonTest::CopySampleLevels(m_folder);
        m_manager.Init(&m_language);
    }

    // The greeting's voice in the work folder, as the sample sound tool writes it.
    void CopySampleVoice()
    {
        const std::filesystem::path voice = m_folder.DataPath("sounds/voice");
        std::filesystem::create_directories(voice);
        std::filesystem::copy_file(std::string(VORLUND_BINARY_DIR) + "/data/sounds/voice/dialog_welcome.wav",
                                   voice / "dialog_welcome.wav",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Each player dungeon of the peer gets a unit of each sheet, on cells 1, 2, ..., when it
    // starts; each unit made is handed on with its dungeon.
    static void SpawnStartUnits(CGamePeer& peer, std::span<const char* const> sheets,
                                std::function<void(Gnar::CActorCharacter& unit, int8_t dungeon)> onUnit)
    {
        peer.m_kHost.m_fnOnDungeonStarted =
            [sheets, onUnit](Gnar::CActorSession& world, Gnar::CActorDungeon& dungeon)
        {
            if (!dynamic_cast<Gnar::CActorPlayerDungeon*>(&dungeon))
                return;
            const int8_t index = dungeon.GetIndex();
            int32_t cell = 1;
            for (const char* sheet : sheets)
            {
                Gnar::CActorCharacter* unit = world.SpawnCharacter(index, cell++, sheet, index, 0, 0);
                ASSERT_NE(unit, nullptr) << sheet;
                onUnit(*unit, index);
            }
        };
    }

    // The units the start's watch posted in the player dungeon: its patrol, and its scout in the
    // scout's dungeon (none where the post is off the dungeon's ground).
    static int WatchUnits(CGamePeer& peer, int dungeon)
    {
        const std::string watch = "StartingWatch[" + std::to_string(dungeon) + "]";
        auto posted = [&](const char* role)
        { return " + ((" + watch + " and (" + watch + "." + role + " or -1) ~= -1) and 1 or 0)"; };
        return std::stoi(LuaTest::Eval(peer.m_kLua.GetState(), "0" + posted("patrol") + posted("scout")));
    }
    // The units the scenario's script gives a player dungeon at its start: its workers, the
    // warriors of its squad, its lord and its watch.
    static int StartUnits(CGamePeer& peer, int dungeon)
    {
        const std::string d = std::to_string(dungeon);
        return WatchUnits(peer, dungeon) +
               std::stoi(LuaTest::Eval(peer.m_kLua.GetState(),
                                       "#StartingWorkerIds[" + d + "] + (StartingSquads[" + d +
                                           "] and #StartingSquads[" + d +
                                           "].warriors or 0) + (StartingAvatars[" + d + "] and 1 or 0)"));
    }

    // The first unit of the dungeon in the world (the same on every peer of a match).
    static uint16_t FirstUnitOf(const Gnar::CActorSession& world, int8_t dungeon)
    {
        for (const Gnar::CActorCharacter* character : world.GetCharacters())
            if (character && character->GetDungeon() == dungeon)
                return character->GetId();
        return 0;
    }

    // The mesh's first two peers' sums agree at every step both ran, and no peer saw them differ.
    void ExpectInSync(CGameMesh& mesh)
    {
        ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
        EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    }

    // How many lines of the log hold the text.
    size_t Lines(const std::string& text) const { return m_log.CountContaining(text); }

    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CLogCapture m_log;
    Common::CAssertCapture m_asserts;
};
} // namespace GameTest
