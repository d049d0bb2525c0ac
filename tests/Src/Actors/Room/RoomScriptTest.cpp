// A room's coroutine on a script host with a recording room script: what each message hands it
// and when, the worker's registration and calls, activation with its reputation, the lights of
// the frame and the highlight notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Support/TestLevelServices.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// The id doubles as the index of the room's zone in its dungeon's grid. The expected texts below
// spell it out as 40, and 41 for the room after it, so changing it here means changing those texts
// too.
constexpr uint16_t kRoomId = 40;

// Two recordings are compared with what a test expects: the host notes the line of each script it
// is asked to run, and the Lua recorder collects the messages a room's coroutine receives. The
// world, the host, the log and the assert list come from the base fixture.
class RoomScriptTest : public DungeonTest::CDungeonLevelTest
{
protected:
    // The world has to exist before its grids can grow, and the recorder is loaded before the host
    // is given the Lua state, so that a room added later finds its script. Zones are added until
    // the count passes 41, which makes the indexes 40 and 41 valid in both dungeons.
    void SetUp() override
    {
        InitWorld();
        m_pScripts = std::make_unique<DungeonTest::CDungeonScripts>(m_folder.DataPath(""));
        ASSERT_TRUE(m_pScripts->Lua().LoadFile("lua\\Tests\\RoomRecorder.luac", nullptr, true));
        // The host gets a plain pointer; the fixture stays the owner and takes the pointer back in
        // TearDown.
        m_host.SetScripts(&m_pScripts->Lua());
        // The worker's call is only looked at, not run.
        m_host.m_kStoodIn.insert("RoomWorkRegister");
        // The rooms' ids name zones of the grids.
        for (int8_t dungeon : {0, 1})
            while (World().GetDungeon(dungeon)->GetGrid()->GetZoneCount() <= kRoomId + 1)
                World().GetDungeon(dungeon)->GetGrid()->AddZone();
    }
    // The session goes first, while the host still has its scripts. The host is then detached,
    // because m_pScripts, a member of this derived class, is destroyed before the base's host.
    void TearDown() override
    {
        m_pSession.reset();
        m_host.SetScripts(nullptr);
    }

    // Dungeon 1 is the one the tests work in; dungeon 0 appears only for the grid zones and the
    // central room.
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    CNavMap& Grid() { return *Local().GetGrid(); }
    // The cell pointer is dereferenced unchecked, so the coordinates must lie inside dungeon 1's
    // grid.
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*Grid().GetCellAt(x, y)); }
    // A started kitchen of dungeon 1 on cell (5, 5) with an Activation point on (6, 5), a user
    // and a prisoner place.
    CActorRoom* Kitchen(int8_t dungeon = 1)
    {
        // The grid is looked up by the dungeon passed in; Index() would answer for dungeon 1 even
        // when the room goes into dungeon 0.
        CNavMap& grid = *World().GetDungeon(dungeon)->GetGrid();
        const int32_t activation = grid.GetCellIndex(*grid.GetCellAt(6, 5));
        // All three interest points share the cell (6, 5), so one index serves as activation cell,
        // user place and prisoner place.
        CActorRoom* room = TestSupport::MakeTestRoomAt(
            World(), dungeon, "kitchen.room", 0, grid.CellToPosition(5, 5),
            {{InterestActivation, activation}, {InterestUser, activation}, {InterestPrisoner, activation}});
        // Adding the room is what starts its script, so a test that wants a clean record clears
        // the messages after calling Kitchen().
        World().GetDungeon(dungeon)->AddRoom(room, kRoomId);
        return room;
    }
    // Gives all messages since the last clear as one text, joined by "; ", as in "40 1; 40 2".
    // Reading does not empty the record.
    std::string Messages() { return LuaTest::Eval(m_pScripts->Lua().GetState(), "RoomMessagesText()"); }
    // Replaces the recorder's global table with an empty one. A failed assertion here leaves only
    // this helper, not the calling test.
    void ClearMessages() { ASSERT_EQ(luaL_dostring(m_pScripts->Lua().GetState(), "RoomMessages = {}"), 0); }
    // The same kind of unit also stands in for users, prisoners and the avatar, since those tests
    // need little more than its id and its status.
    CActorCharacter* Worker(int32_t x, int32_t y)
    {
        return World().SpawnCharacter(1, Index(x, y), "Imp.character", 1, 0, 0);
    }
    // Counts exact matches of a whole line, arguments included, so an expected 1 also proves that
    // the call was not repeated.
    size_t Scripts(const std::string& line)
    {
        return size_t(std::count(m_host.m_kScripts.begin(), m_host.m_kScripts.end(), line));
    }

    std::unique_ptr<DungeonTest::CDungeonScripts> m_pScripts;
};

// Covers both outcomes of a start: a script that exists runs up to its first wait, and one that
// does not is still requested from the host but leaves no thread report in the log.
TEST_F(RoomScriptTest, AStartedRoomRunsItsScriptWithItsDungeonAndId)
{
    m_log.Clear();
    CActorRoom* room = Kitchen();
    // The arguments are the dungeon and the room id, in that order.
    EXPECT_EQ(Scripts("Script:KitchenRoom(1,40)"), 1u);
    EXPECT_STREQ(room->GetCoroutine()->GetName(), "KitchenRoom");
    EXPECT_NE(room->GetCoroutine()->GetThread(), nullptr) << "suspended, waiting for its messages";
    EXPECT_EQ(Messages(), "start 1 40");
    EXPECT_TRUE(m_log.Contains("Room coroutine correctly executed"));
    EXPECT_EQ(Grid().GetZone(kRoomId)->m_iActivationCell, Index(6, 5)) << "the first Activation point";

    // A room whose script does not exist says nothing of a start.
    m_log.Clear();
    // Only a Work point is given, so the zone has no activation cell to take over and its index
    // stays 0.
    CActorRoom* stock = TestSupport::MakeTestRoomAt(
        World(), 1, "stockroom.room", 0, Grid().CellToPosition(8, 8), {{InterestWork, Index(8, 8)}});
    Local().AddRoom(stock, kRoomId + 1);
    EXPECT_EQ(Scripts("Script:StockroomRoom(1,41)"), 1u);
    EXPECT_FALSE(m_log.Contains("Room coroutine correctly executed"));
    EXPECT_EQ(Grid().GetZone(kRoomId + 1)->m_iActivationCell, 0) << "no Activation point";
}

// Runs a table of sends against one room. Some actions resume the coroutine inside the call,
// others wait for the next step, and a few never arrive. The cases build on each other: the worker
// registered in the second one is the worker that UnregisterWorker later reports.
TEST_F(RoomScriptTest, EachMessageArrivesNowOrAtTheNextStepAsItsActionSays)
{
    CActorRoom* room = Kitchen();
    CActorCharacter* worker = Worker(4, 4);
    // Prisoner 77 takes place 0 without a character of that id being spawned; StartPrisoner(0)
    // later reports both numbers as "40 9 0 77".
    ASSERT_EQ(room->AddPrisoner(77), 0);
    ClearMessages();
    // The record is not cleared between the two checks, so a message that arrives at once appears
    // in both texts, while a delayed one appears only in the second.
    struct Case
    {
        const char* what;
        std::function<void()> send;
        std::string now;
        std::string afterStep;
    };
    // One value more than a message carries: the fifth is dropped, "40 5 1 2 3 4" arrives, and the
    // first of the expected asserts is raised.
    const int32_t five[] = {1, 2, 3, 4, 5};
    const int32_t user[] = {33};
    const std::string id = std::to_string(worker->GetId());
    // A message reads as room id, action number, then parameters, so RoomAction(7, 8, 9) becomes
    // "40 6 7 8 9". The busy case clears the flag before the step and still gets nothing, which
    // shows that the action is dropped and not postponed.
    const Case cases[] = {
        {"Activate", [&] { room->Activate(); }, "40 1", "40 1"},
        {"RegisterWorker", [&] { room->RegisterWorker(worker->GetId()); }, "", "40 3 " + id},
        {"UpdateState", [&] { room->UpdateState(five, 5); }, "40 5 1 2 3 4", "40 5 1 2 3 4"},
        {"Action", [&] { room->RoomAction(7, 8, 9); }, "", "40 6 7 8 9"},
        {"RegisterUser", [&] { room->ResumeRoom(RoomActionRegisterUser, user, 1); }, "", ""},
        {"UnregisterUser", [&] { room->ResumeRoom(RoomActionUnregisterUser, user, 1); }, "40 8 33",
         "40 8 33"},
        {"PrisonerStart", [&] { room->StartPrisoner(0); }, "", "40 9 0 77"},
        {"UnregisterWorker", [&] { room->UnregisterWorker(); }, "40 4 " + id, "40 4 " + id},
        {"busy Action", [&] { room->SetBusy(true), room->RoomAction(1, 2, 3), room->SetBusy(false); }, "",
         ""},
        {"Deactivate", [&] { room->Deactivate(); }, "40 2", "40 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.send();
        EXPECT_EQ(Messages(), c.now);
        // The first step delivers what was held back; the second one must not deliver it again.
        room->Step(50.0f);
        EXPECT_EQ(Messages(), c.afterStep);
        room->Step(50.0f);
        EXPECT_EQ(Messages(), c.afterStep) << "once";
        ClearMessages();
    }
    // (The spawned unit's own scripts are not among the fixtures.)
    std::vector<std::string> asserts = m_asserts.Messages();
    std::erase(asserts, "calling a null function.");
    // The order follows the cases: the surplus parameter of UpdateState first, then RegisterUser,
    // which ResumeRoom does not handle.
    EXPECT_EQ(asserts, (std::vector<std::string>{"Too many params to copy!",
                                                 "ActorRoom ResumeRoom missing case in switch"}));
}

// Follows the single worker place through registering, refusing and releasing, first with a living
// unit and then with an id that belongs to no character.
TEST_F(RoomScriptTest, AWorkerIsRegisteredOnceAndAVanishedOneIsLetGo)
{
    CActorRoom* room = Kitchen();
    CActorCharacter* worker = Worker(4, 4);
    ClearMessages();
    EXPECT_FALSE(room->RegisterWorker(0)) << "0 is no worker";
    EXPECT_TRUE(room->RegisterWorker(worker->GetId()));
    // The place is taken, even by the same worker, so the second call is refused and only one
    // message follows at the step.
    EXPECT_FALSE(room->RegisterWorker(worker->GetId()));
    room->Step(50.0f);
    EXPECT_EQ(Messages(), "40 3 " + std::to_string(worker->GetId()));
    ClearMessages();

    // Unregistered, the worker loses its immunity to pushes.
    worker->SetStateFlags(worker->GetStateFlags() | ECharacterStatus::SPHImmune);
    // Unregistering also reports to the script, which is why the record is cleared again before
    // the next part.
    room->UnregisterWorker();
    EXPECT_EQ(room->GetWorker(), 0);
    EXPECT_FALSE(worker->HasStatus(ECharacterStatus::SPHImmune));
    ClearMessages();

    // A worker the world no longer has: no message, and a room that wants one asks again.
    CActorCharacter* idle = Worker(3, 3);
    Local().AddAvailableWorker(idle);
    // Registration accepts an id without looking the character up, which is how a room can come to
    // hold a worker that is gone.
    ASSERT_TRUE(room->RegisterWorker(999));
    // Lets the pending registration message through, so that the empty text checked further down
    // speaks for UnregisterWorker alone.
    room->Step(50.0f);
    ClearMessages();
    room->SetWorkerWanted(true);
    room->UnregisterWorker();
    EXPECT_EQ(room->GetWorker(), 0);
    EXPECT_EQ(Messages(), "");
    // The idle unit is the only available worker, so the renewed request has to name it. The wish
    // itself stays set afterwards.
    EXPECT_EQ(Scripts("Script:RoomWorkRegister(" + std::to_string(idle->GetId()) + ",40)"), 1u);
    EXPECT_TRUE(room->IsWorkerWanted());
}

// The first argument of RequestWorker is the wish for a worker, the second allows the teleport.
// With nobody available the call fails and the wish ends up cleared.
TEST_F(RoomScriptTest, AWorkerIsCalledOrTeleportedAndNoneClearsTheWish)
{
    CActorRoom* room = Kitchen();
    EXPECT_FALSE(room->RequestWorker(true, true)) << "no available worker";
    EXPECT_FALSE(room->IsWorkerWanted());
    EXPECT_FALSE(room->RequestWorker(false, false));
    EXPECT_TRUE(room->RequestWorker(true, false) == false);

    // The dungeon's teleport spell takes a worker standing in another zone onto the first
    // Activation cell, while the avatar can cast and the mana covers it.
    const auto* spell = GetSheet<CDataSheet_Spell>(&m_manager, "Portal.spell");
    ASSERT_NE(spell, nullptr);
    ASSERT_NE(Local().GetSpells(), nullptr);
    CActorCharacter* avatar = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    ASSERT_NE(avatar, nullptr);
    // The avatar is an ordinary unit made known by its id; without one the dungeon has nobody to
    // cast the spell.
    Local().SetAvatarId(avatar->GetId());
    // Adds the price of one cast, so that the mana covers the spell.
    Local().GetEconomy().AlterMana(spell->ManaCost);
    CActorCharacter* far = Worker(12, 12);
    Local().AddAvailableWorker(far);
    // Puts the room's cell into zone 40 while the cell of the far worker keeps its own. The
    // assertion after it makes sure the two differ, since a worker in the room's own zone would
    // not be teleported.
    Grid().SetCellZone(*room->GetRoomCell(), int16_t(kRoomId));
    ASSERT_NE(far->GetCurrentCell()->m_iZone, room->GetRoomCell()->m_iZone);
    // Creating the room and spawning units has already left lines in the record, and the
    // comparison below takes in the whole list.
    m_host.m_kScripts.clear();
    EXPECT_TRUE(room->RequestWorker(true, true));
    EXPECT_TRUE(room->IsWorkerWanted());
    // The line names the dungeon, the worker, the mana cost and, as its last argument, the target
    // cell, which is the room's activation cell (6, 5).
    const std::string cast = std::string("Script:") + spell->CastFunction.Get() + "(1," +
                             std::to_string(far->GetId()) + "," + std::to_string(spell->ManaCost) + ",1," +
                             std::to_string(Index(6, 5)) + ")";
    // Comparing the full list fixes the order, the cast before its notice, and shows that no work
    // registration was started alongside.
    EXPECT_EQ(m_host.m_kScripts,
              (std::vector<std::string>{cast, "Script:DeliverNoticeDungeonSpellCast(1,CastPortal)"}));

    // Without the teleport flag the worker is sent to the room's work registration.
    m_host.m_kScripts.clear();
    room->RequestWorker(true, false);
    EXPECT_EQ(Scripts("Script:RoomWorkRegister(" + std::to_string(far->GetId()) + ",40)"), 1u);
    EXPECT_STREQ(far->GetCurrentSkill(), "RoomWorkRegister");
}

// Calls both switches twice: the second call must change neither the reputation nor the messages.
TEST_F(RoomScriptTest, ActivationGivesTheReputationOnceAndDeactivationTakesItBack)
{
    CActorRoom* room = Kitchen();
    CDungeonEconomy& economy = Local().GetEconomy();
    const int32_t before = economy.GetReputation(ReputationMagic);
    ClearMessages();
    room->Activate();
    room->Activate();
    EXPECT_TRUE(room->IsActive());
    EXPECT_TRUE(room->GetLevelNode()->IsVisible());
    // Two activations still add 10, not 20.
    EXPECT_EQ(economy.GetReputation(ReputationMagic), before + 10);
    EXPECT_GE(economy.GetPeakReputation(), economy.GetReputationSum()) << "the level recomputed";
    EXPECT_EQ(Messages(), "40 1");

    CActorCharacter* user = Worker(4, 4);
    CActorCharacter* dead = Worker(4, 5);
    ASSERT_GE(room->AddUser(user->GetId()), 0);
    ASSERT_GE(room->AddPrisoner(dead->GetId()), 0);
    TLuaParams<int32_t> params(user->GetId());
    // SkillEat is stood in like the worker's call, so the user has a current action without a real
    // script behind it.
    m_host.m_kStoodIn.insert("SkillEat");
    user->AddThread("SkillEat", params, false);
    ASSERT_NE(user->GetAction(), nullptr);
    // Only the status flag is set, so the prisoner keeps its place in the room and Deactivate
    // comes across a dead unit.
    dead->SetStateFlags(dead->GetStateFlags() | ECharacterStatus::Dead);
    // (The units count in the reputation themselves.)
    const int32_t active = economy.GetReputation(ReputationMagic);
    room->Deactivate();
    room->Deactivate();
    EXPECT_FALSE(room->IsActive());
    // Measured from the value taken after the spawns; again 10 is taken once although Deactivate
    // ran twice.
    EXPECT_EQ(economy.GetReputation(ReputationMagic), active - 10);
    EXPECT_EQ(Messages(), "40 1; 40 2");
    EXPECT_EQ(user->GetAction(), nullptr) << "its action cancelled";
    EXPECT_EQ(room->GetUser(0), user->GetId()) << "the places stay registered";
    std::vector<std::string> asserts = m_asserts.Messages();
    std::erase(asserts, "calling a null function.");
    // One assert, for the dead prisoner. The second Deactivate adds none because the room is
    // already inactive.
    EXPECT_EQ(asserts, std::vector<std::string>{"Shouldn't cancel a current action of a dead guy"});

    // The central zone's rooms give no reputation.
    CActorRoom* central = Kitchen(0);
    central->Activate();
    EXPECT_TRUE(central->IsActive());
    EXPECT_EQ(economy.GetReputation(ReputationMagic), active - 10);
}

TEST_F(RoomScriptTest, ADyingWorkerOrMonsterLetsGoOfItsRoom)
{
    CActorRoom* room = Kitchen();
    CActorCharacter* worker = Worker(4, 4);
    ASSERT_TRUE(room->RegisterWorker(worker->GetId()));
    // Takes away 10 more than the unit has, so its health cannot stay above zero whatever the
    // sheet gives it.
    worker->AdjustHealth(-worker->GetHealth() - 10, false);
    EXPECT_EQ(room->GetWorker(), 0);
}

// Follows one light through a fade down and a fade up. The level is a target from 0 to 1, while
// the intensity moves towards it frame by frame at a rate taken from the base intensity of 1.5.
TEST_F(RoomScriptTest, TheLightsFadeInTheFrameToTheirLevel)
{
    auto* room = new CActorRoom(World(), 1, "kitchen.room", {0.0f, 0.0f, 0.0f, 1.0f},
                                Grid().CellToPosition(5, 5).ToVector3());
    Local().AddRoom(room, kRoomId);
    ASSERT_EQ(room->GetLights().Count(), 1);
    CLevelNodeLightPoint& light = *room->GetLights().GetAt(0);
    ASSERT_FLOAT_EQ(room->GetBaseIntensities()[0], 1.5f);
    room->Update(100.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1.5f) << "no fade";

    // The first value is added to the current level, 1 - 0.5 = 0.5; the second is the duration in
    // seconds.
    room->FadeLights(-0.5f, 1.0f);
    EXPECT_FLOAT_EQ(room->GetLightLevel(), 0.5f);
    room->Update(100.0f);
    // 1.5 over one second is 0.15 for a frame of 100 ms, and 1.5 - 0.15 = 1.35.
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1.35f) << "base / time per second";
    ASSERT_NE(light.GetLight(), nullptr);
    EXPECT_FLOAT_EQ(light.GetLight()->GetColour().w, 1.35f) << "the colour's alpha follows";
    // The remaining 0.85 needs six frames at 0.15; the others show that the intensity stops at the
    // level.
    for (int i = 0; i < 20; ++i)
        room->Update(100.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 0.5f) << "down to the level, no lower";

    // 0.5 + 2.0 would be 2.5 and is cut to 1. Half a second doubles the rate to 0.3 a frame, so
    // twenty frames are enough for the way up and the way back.
    room->FadeLights(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(room->GetLightLevel(), 1.0f) << "within 0..1";
    for (int i = 0; i < 20; ++i)
        room->Update(100.0f);
    // Up to the base intensity, then down again to the level, which lies below it.
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1.0f);
}

// Checks the value handed to the material, not only the node's number, at three moments of the
// same fade.
TEST_F(RoomScriptTest, AFadeDrawsEachLightWithItsFadedColour)
{
    auto* room = new CActorRoom(World(), 1, "kitchen.room", {0.0f, 0.0f, 0.0f, 1.0f},
                                Grid().CellToPosition(5, 5).ToVector3());
    Local().AddRoom(room, kRoomId);
    ASSERT_EQ(room->GetLights().Count(), 1);
    const Gfx::CLight* drawn = room->GetLights().GetAt(0)->GetLight();
    ASSERT_NE(drawn, nullptr);
    room->FadeLights(-0.5f, 1.0f);
    // From 1.5 down to 0.5 in a second of 100 ms frames; midway the light is somewhere between.
    const struct
    {
        const char* point;
        // Frames are run on top of those before, so the points lie after 1, 5 and 15 frames. After
        // five the light is near 1.5 - 5 * 0.15 = 0.75, well inside the middle range.
        int frames;
        float low;
        float high;
    } points[] = {{"start", 1, 1.35f, 1.35f}, {"mid", 4, 0.51f, 1.34f}, {"end", 10, 0.5f, 0.5f}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.point);
        for (int i = 0; i < p.frames; ++i)
            room->Update(100.0f);
        // Looked up again at each point, so a colour that was set once and not refreshed would
        // show.
        const Common::Vector4* colour = drawn->FindMaterialVec4("PLIGHT_COLOR");
        ASSERT_NE(colour, nullptr);
        EXPECT_FLOAT_EQ(colour->w, room->GetLights().GetAt(0)->GetIntensity());
        // The small margin absorbs the rounding that adds up over repeated float steps.
        EXPECT_GE(colour->w, p.low - 1e-5f);
        EXPECT_LE(colour->w, p.high + 1e-5f);
        EXPECT_EQ(*colour, drawn->GetColour()) << "the colour the light holds";
    }
}

// The rooms' nodes with a graphics world of their own, so that their glows are launched.
class RoomGlowTest : public RoomScriptTest
{
protected:
    // The level must have its services before the base SetUp creates the game world, otherwise the
    // nodes would find no graphics world to launch their glows in.
    void SetUp() override
    {
        auto world = std::make_unique<Gfx::CWorld>();
        world->Init();
        m_services.SetWorld(std::move(world));
        m_level.SetServices(&m_services);
        RoomScriptTest::SetUp();
    }

    TestSupport::CTestLevelServices m_services;
};

// Separates three things that change independently: the node's intensity, the colour of the drawn
// light, and whether the glow is visible.
TEST_F(RoomGlowTest, AFadeToNothingHidesTheGlowWhileTheLightIsStillOnAndAnActiveRoomFlickers)
{
    CActorRoom* room = TestSupport::MakeBuiltRoom(World(), 1, "kitchen.room", 4, 4);
    ASSERT_NE(room, nullptr);
    Local().AddRoom(room, kRoomId);
    ASSERT_EQ(room->GetFxNodes().Count(), 1);
    // The effect nodes are held by a more general type; the cast yields null for another kind of
    // node, and the next assertion catches that.
    const auto* glow = dynamic_cast<const CLevelNodeParticle*>(room->GetFxNodes().GetAt(0));
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->GetFx(), nullptr);
    ASSERT_EQ(room->GetLights().Count(), 1);
    CLevelNodeLightPoint& light = *room->GetLights().GetAt(0);
    Gfx::CLight& drawn = *light.GetLight();
    ASSERT_TRUE(drawn.m_bFlicker);

    // Inactive: the light stays as it is.
    for (int i = 0; i < 20; ++i)
        room->Update(50.0f);
    EXPECT_FLOAT_EQ(drawn.GetColour().w, 1.5f);
    // Active: it flickers over its base, never under it; the node keeps its intensity.
    room->Activate();
    EXPECT_TRUE(glow->GetFx()->m_bVisible);
    bool rose = false;
    // A single frame may sit exactly on the base, so each frame is only required not to fall below
    // 1.5, and one rise in two seconds is enough.
    for (int i = 0; i < 40; ++i)
    {
        room->Update(50.0f);
        EXPECT_GE(drawn.GetColour().w, 1.5f);
        rose = rose || drawn.GetColour().w > 1.5f;
    }
    EXPECT_TRUE(rose);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1.5f);

    // Down to half: the glow stays on every frame.
    room->Deactivate();
    room->FadeLights(-0.5f, 1.0f);
    for (int i = 0; i < 20; ++i)
    {
        room->Update(100.0f);
        EXPECT_TRUE(glow->GetFx()->m_bVisible) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(light.GetIntensity(), 0.5f);
    // Down to nothing: hidden on the first frame, while the light still shines.
    room->FadeLights(-1.0f, 1.0f);
    room->Update(100.0f);
    // From 0.5 one frame takes another 0.15. The light is still at 0.35 when the glow goes, so the
    // glow follows the target level of 0 and not the current intensity.
    EXPECT_FLOAT_EQ(light.GetIntensity(), 0.35f);
    EXPECT_FLOAT_EQ(drawn.GetColour().w, 0.35f) << "the colour's alpha follows";
    EXPECT_FALSE(glow->GetFx()->m_bVisible);
    EXPECT_TRUE(glow->GetFx()->GetLink().IsHidden());
}

// The kitchen is handed to its dungeon, whereas the other two rooms are never added to one and are
// therefore owned by the test.
TEST_F(RoomScriptTest, CraftingIsForKitchensAndBreweries)
{
    EXPECT_TRUE(Kitchen()->CanCraft());
    std::unique_ptr<CActorRoom> prison(TestSupport::MakeTestRoom(World(), 1, "prison.room", 0));
    EXPECT_FALSE(prison->CanCraft());
    std::unique_ptr<CActorRoom> brewery(TestSupport::MakeTestRoom(World(), 1, "brewery.room", 0));
    EXPECT_TRUE(brewery->CanCraft());
}
} // namespace
