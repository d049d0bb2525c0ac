// Fuzz target: the game world read from a save slot's ".vsg" bytes into a fresh world of the
// sample data, as a load does; a refused body must leave nothing of itself in the world, and
// a body that is read must hold a world that steps and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Navigation/NavMap.h"
#include "Src/SaveManager/SaveManager.h"
#include "fuzz/SampleWorld.h"
#include "tests/Src/Session/BadSaveValues.h"
#include "tests/Src/Session/SessionTestHost.h"
#include "tests/Src/Session/WorldBytes.h"

using namespace Gnar;

namespace
{
// A sample world with walking units of both player dungeons, squads, traps, a pet and notices,
// then with rooms, props and the rest of what a dungeon keeps.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Fuzz::SSampleWorld sample;
    if (!sample.Init())
        std::abort(); // the sample data changed: the seeds would be worthless
    CActorSession& world = *sample.world;
    seeds.Add("empty-units", SessionTest::SavedWorldBytes(world));
    for (int i = 0; i < 4; ++i)
        world.SpawnCharacter(static_cast<int8_t>(1 + i % 2), i, "Imp.character",
                             static_cast<int8_t>(1 + i % 2), 0, 0);
    if (CActorSquad* squad = world.CreateSquad(1, 0))
        squad->AddMember(*world.GetCharacters()[1]);
    world.CreateTrap(2, 2, "spikes", 0, 90);
    world.CreateScenarioPet(nullptr, 1, 2);
    world.RegisterNotice(4, 1);
    for (int i = 0; i < 5; ++i)
        world.Step(50.0f);
    const std::string walking = SessionTest::SavedWorldBytes(world);
    seeds.Add("walking", walking);
    // A body of the first layout ends before its additions (their version, each dungeon's dug
    // marks, none while nothing is dug, then the generator's seed, position and 624 words).
    const size_t additions = 4 + 4 + 4 + 4 * 624 + 4 * size_t(world.GetDungeons().Count());
    if (walking.size() > additions)
        seeds.Add("walking-first-layout", walking.substr(0, walking.size() - additions));
    // Dungeons that hold rooms (a gateway of each kind of dungeon), props, a unit of list 0, a
    // dug cell, an adjusted trap count and stopped aggressiveness.
    for (int8_t index = 0; index < 3; ++index)
    {
        CActorDungeon* dungeon = world.GetDungeon(index);
        const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
        if (!grid)
            continue;
        for (int32_t type : {4, CActorRoom::kTypeGateway})
        {
            auto* room = new CActorRoom(world, index, "kitchen.room", {0.0f, 0.0f, 0.0f, 1.0f},
                                        grid->CellToPosition(3, 3 + type % 4).ToVector3());
            room->SetRoomType(type);
            dungeon->AddRoom(room, CActorDungeon::kNewRoomId);
        }
        dungeon->CreateProp("Crate", 7, 90);
    }
    world.SpawnCharacter(1, 9, "", 1, 0, 0);
    // A cell dug a moment ago keeps its mark in the additions.
    if (CNavMap* grid = world.GetDungeonGrid(1))
        grid->MarkDigged(2, 2);
    world.GetDungeon(1)->AlterTrapCount(-2);
    world.GetDungeon(2)->SetAggressivenessStopped(true);
    for (int i = 0; i < 2; ++i)
        world.Step(50.0f);
    seeds.Add("dungeon", SessionTest::SavedWorldBytes(world));
    // The scenario layer: fog-of-war points of both teams and quests with lines.
    CActorCentralZone* central = world.GetCentralZone();
    central->AddFowPoint(Common::FixedVector3::FromVector3({100.0f, 100.0f, 0.0f}), 1 << 30, 1);
    central->AddFowPoint(Common::FixedVector3::FromVector3({300.0f, 100.0f, 0.0f}), 1 << 29, 2);
    if (CActorPlayerDungeon* player = world.GetPlayerDungeon(1))
    {
        CDungeonScenario& scenario = *player->GetScenario();
        const int32_t quest = scenario.StartQuest(QuestMain, "QUEST_MAIN", "MainQuest");
        scenario.AddQuestObjective(quest, "OBJECTIVE", "DETAILS", "OnObjective");
        scenario.SetObjectiveCounter(quest, 1, "0/2");
        scenario.StartQuest(QuestSecondary, "QUEST_SIDE", "");
    }
    world.Step(50.0f);
    seeds.Add("scenario", SessionTest::SavedWorldBytes(world));
    // Traps of each kind, activated (skills, cells, looks, a coroutine record) or not, turned.
    const std::pair<const char*, int32_t> traps[] = {{"flamewall", 90}, {"snare", 0}, {"doublewall", 180}};
    for (const auto& [sheet, angle] : traps)
        if (CActorTrap* trap = world.CreateTrap(1, 1, sheet, 40 + angle, angle))
            trap->Activate();
    world.CreateTrap(2, 2, "spikes", 41, 270);
    world.Step(50.0f);
    seeds.Add("traps", SessionTest::SavedWorldBytes(world));
    // The crafters and spells: an unlocked package, queued orders and a spell being cast.
    for (int8_t index = 1; index <= 2; ++index)
    {
        CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(index);
        CActorCrafter* crafter = dungeon ? dungeon->GetCrafter() : nullptr;
        if (!crafter || !dungeon->GetSpells())
            std::abort();
        crafter->UnlockPackage(1, CActorCrafter::kKindItems, 0);
        crafter->AddCraft(RoomKitchen, 0, RecipeType_Room, 0, 40 + index, 0, 0);
        crafter->AllowCraft(RecipeType_Potion, "heal");
        crafter->SetPackageLimitation("package.");
        dungeon->GetEconomy().AlterMana(500);
        CActorCharacter* avatar = world.SpawnCharacter(index, 0, "Imp.character", index, 0, 0);
        dungeon->SetAvatarId(avatar ? avatar->GetId() : 0);
        dungeon->GetSpells()->SetAllowed(4, false);
        if (avatar)
            dungeon->GetSpells()->Cast(6, avatar->GetId(), 1, 2);
    }
    world.Step(50.0f);
    seeds.Add("crafters-spells", SessionTest::SavedWorldBytes(world));
    // Effects kept with the game, loose and on a unit, and script icons a read game brought back.
    Gfx::CFxDesc loose;
    loose.m_iOctree = 0;
    loose.m_bPersistent = true;
    Gfx::AddFx("fx/torch.fx", sample.host.m_world.GetFxManager(), nullptr, loose);
    Gfx::CFxDesc held;
    held.m_bAttach = true;
    held.m_bPersistent = true;
    world.GetCharacters()[1]->LaunchFx("fx/glow.fx", held);
    CInfoIconManager::ScriptIcons& icons = world.GetRestoredInfoIcons();
    icons[0] = {CInfoIconManager::ScriptCell, 1, 12, "icon_cell"};
    icons[2] = {CInfoIconManager::ScriptCharacter, 1, world.GetCharacters()[1]->GetId(), "icon_unit"};
    seeds.Add("effects-icons", SessionTest::SavedWorldBytes(world));
    // Values a load logs, mends and goes on past, each in a save of its own.
    if (!SessionTest::AddBadValueHolders(world))
        std::abort();
    for (const SessionTest::SBadSaveValue& bad :
         SessionTest::BadSaveValues(SessionTest::SavedWorldBytes(world)))
        seeds.Add(SessionTest::BadValueSeedName(bad), bad.bytes);
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::SSampleWorld sample;
    SessionTest::CTestHost& host = sample.host;
    CActorSession& world = *sample.world;
    host.m_bLoadingSave = true;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bool read = false;
    host.m_fnReadSave = [&](CActorSession& session)
    {
        ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false,
                                               true);
        read = CSaveManager::SaveSession(session, &in);
    };
    sample.Init();
    if (!read)
    {
        if (world.GetDungeons().Count() != 0 || world.GetCharacters().Count() != 0 ||
            world.GetTraps().Count() != 0)
            std::abort(); // a refused body left objects in the world
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        world.Step(50.0f);
    SessionTest::SavedWorldBytes(world);
    return 0;
}
