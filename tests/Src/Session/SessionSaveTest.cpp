// The game world's saved body: a stepped world read into a fresh one steps on with the same
// sums and saves again to the same bytes; the items' order and encodings in bytes; damaged
// bodies refused with nothing of them kept in the world; and bad values mended on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteReader.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/InfoIconManager.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Game/GameFactories.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Level/ElementPlacement.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PathFinder.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Src/Projectile/Projectile.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/BadSaveValues.h"
#include "Src/Session/SessionFixture.h"
#include "Support/TempFolder.h"
#include "lauxlib.h"

using namespace Gnar;
using SessionTest::CSessionTest;
using SessionTest::CTestHost;

namespace
{
// What a run writes of root; empty when it fails.
template <typename T> std::string WriteRoot(T& root)
{
    // The memory stream has no file behind it. A failed run returns before the stream is switched
    // over, so half-written bytes never reach a test as a body.
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(root, &out))
        return {};
    // The stream has to leave its writing mode before its content can be copied out. The string is
    // sized first, because Read fills a buffer that must already be long enough.
    out.SwitchToReading();
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Reads root from bytes with the objects made for world.
template <typename T> bool ReadRoot(T& root, std::string bytes, CActorSession& world)
{
    // The stream takes a pointer it could write through, so bytes is passed by value: the run
    // works on its own copy, and the caller's saved body can be reused for the next damaged
    // variant.
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    // The owner must be set before the run starts, since objects are made while the bytes are read
    // and get their world from it.
    manager.SetOwner(&world);
    return manager.SerializeRoot(root, &in);
}

// The world is itself a serializable root, so a save in these tests is one plain writer run over
// it. Reading goes another way, through the save manager, in ReadWorld.
std::string WriteWorld(CActorSession& world)
{
    return WriteRoot(world);
}

bool ReadWorld(CActorSession& world, std::string bytes)
{
    // SaveSession serves both directions in spite of its name: the stream it is handed decides,
    // and this one lies over existing bytes, so the call reads them into world.
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    return CSaveManager::SaveSession(world, &in);
}

template <typename T> T At(const std::string& bytes, size_t offset)
{
    // Fields are packed without padding, so an offset such as 17 is not aligned for a four-byte
    // value. Copying the bytes works at any offset; the caller keeps offset plus the size of T
    // inside the string.
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T> void Put(std::string& bytes, size_t offset, T value)
{
    // T alone decides how many bytes are overwritten. That is why callers write int32_t(4) or
    // Put<int32_t>: a wider type would also change the field that follows.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The additions at the end of a body: their version, then the generator's seed, position and
// 624 words.
constexpr size_t kAdditionsSize = 4 + 4 + 4 + 4 * Common::CRandom::kWords;

// Gives the offset of the first match, or npos. The bytes are compared raw, so a needle may hold
// zeros, as a packed number usually does.
size_t FindBytes(const std::string& bytes, const void* needle, size_t size)
{
    return bytes.find(std::string(static_cast<const char*>(needle), size));
}

// Holds two worlds side by side: the base fixture's, which is filled and saved, and a second one
// that reads the bytes. Each has a host of its own, so camera, generator, effects and sync sums
// can be compared between them without one overwriting the other.
class SessionSaveTest : public CSessionTest
{
protected:
    SessionSaveTest()
    {
        // Both hosts use one sheet manager. A sheet looked up by name on load is therefore the
        // same object as in the saving world, and tests may compare sheet pointers directly.
        m_restoredHost.m_pSheets = &m_manager;
        m_restoredHost.m_bLoadingSave = true;
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
    }

    // Two player dungeons with units of three levels, squads, traps, a held pet, projectiles, notices,
    // a camera place and a unit marked for deletion, after steps steps.
    void Populate(int steps)
    {
        // Populate returns void because the ASSERT macros leave a function without a value. The
        // tests rely on the fixed order below, since they find units by their slot in the
        // character array.
        InitWorld();
        // Slot 0 of the character array stays null, so the units land in slots 1 to 6. The odd
        // slots belong to dungeon 1 and the even ones to dungeon 2, with levels 0, 1, 2, 0, 1, 2.
        for (int i = 0; i < 6; ++i)
            ASSERT_NE(World().SpawnCharacter(static_cast<int8_t>(1 + i % 2), i, "Imp.character",
                                             static_cast<int8_t>(1 + i % 2), i % 3, 1),
                      nullptr);
        for (int i = 0; i < 3; ++i)
        {
            CActorSquad* squad = World().CreateSquad(static_cast<int8_t>(1 + i % 2), 10 + i);
            ASSERT_NE(squad, nullptr);
            // The same member joins each squad in turn: it ends in the last one.
            ASSERT_EQ(squad->AddMember(*World().GetCharacters()[1 + i]), CActorSquad::kJoinedAsLeader);
            // After the loop squad 0 is led by the unit of slot 1 and squad 1 by that of slot 2,
            // both alone, while squad 2 has the unit of slot 3 as leader and that of slot 4 as
            // member.
            ASSERT_NE(squad->AddMember(*World().GetCharacters()[4]), CActorSquad::kJoinRefused);
        }
        ASSERT_NE(World().CreateTrap(1, 1, "spikes", 4, 90), nullptr);
        ASSERT_NE(World().CreateTrap(2, 2, "flamewall", 6, 180), nullptr);
        // The id is kept in the fixture because tests look the pet up again in both worlds. It
        // starts in dungeon 2, the dungeon of the unit that is made its holder.
        m_uPet = World().CreateScenarioPet(nullptr, 2, 3);
        ASSERT_NE(m_uPet, 0);
        World().AttachPet(m_uPet, World().GetCharacters()[2]->GetId());
        ASSERT_NE(World().AddTrapProjectile(7, 0, 10, 3, nullptr, true, 40.0f,
                                            {Common::FixedVector3::FromWorld(500.0f), 0, 0}),
                  nullptr);
        // Notice 12 gets two subscribers and notice 30 one, so a load that mixed up the lists
        // would give a wrong count for 12.
        World().RegisterNotice(12, 3);
        World().RegisterNotice(12, 4);
        World().RegisterNotice(30, 9);
        World().SetMusic(0xAABBCCDDu, 0x11223344u);
        // These differ from a fresh host's camera, and target less eye gives (0, 100, -900), the
        // direction a restored camera has to look in.
        m_host.m_camera.m_eye = {100.0f, 200.0f, 900.0f};
        m_host.m_camera.m_target = {100.0f, 300.0f, 0.0f};
        m_host.m_iNextCoroutine = 5;
        for (int i = 0; i < steps; ++i)
            StepOnce(World(), m_host);
        // Marked only after the last step, so the deletion is still pending when the world is
        // saved. The next step carries it out, in the saving world and in the restored one alike.
        World().MarkCharacterForDeletion(World().GetCharacters()[6]);
    }
    static Gnar::NetSyncCrcs StepOnce(CActorSession& world, CTestHost& host)
    {
        // Clearing first leaves only this step's sums in the host. They are returned by value, so
        // a later step does not change a result already taken.
        host.m_sums.Clear();
        world.Step(50.0f);
        return host.m_sums;
    }
    // Reads bytes into the restored world through its set-up for a load.
    bool Restore(const std::string& bytes)
    {
        // Starts as false, so a set-up that never reaches the reading callback counts as a refused
        // body.
        bool read = false;
        // The callback has to be in place before Init, which calls it in the middle of the set-up.
        // It refers to locals of this function, so it is good for this one Init and each Restore
        // puts in a new one. Before a second Restore the world must be cleared or replaced.
        m_restoredHost.m_fnReadSave = [&](CActorSession& world) { read = ReadWorld(world, bytes); };
        m_pRestored->Init(Scenario(), 1, false);
        return read;
    }
    // Nothing of a refused body stays in the restored world.
    void ExpectNothingKept(const std::string& what)
    {
        // The checks are EXPECTs, so one run reports every part that was left behind; what only
        // names the case in the message.
        EXPECT_EQ(m_pRestored->GetDungeons().Count(), 0) << what;
        EXPECT_EQ(m_pRestored->GetCharacters().Count(), 0) << what;
        EXPECT_EQ(m_pRestored->GetTraps().Count(), 0) << what;
        EXPECT_EQ(m_pRestored->GetProjectiles().Count(), 0) << what;
        // Slot 0 stands for the whole squad bag here: the first squad a world makes gets id 0, so
        // a bag kept from a populated body would show it.
        EXPECT_EQ(m_pRestored->GetSquad(0), nullptr) << what;
        EXPECT_EQ(m_pRestored->GetPathFinder(), nullptr) << what;
        EXPECT_EQ(m_pRestored->GetWorldMap(), nullptr) << what;
    }

    // Zero means no pet has been made; Populate asserts that the id it gets is another.
    uint16_t m_uPet = 0;
    CTestHost m_restoredHost{99};
    // Declared after its host, so it is destroyed before it: the world keeps using the host it was
    // constructed with.
    std::unique_ptr<CActorSession> m_pRestored;
};

TEST_F(SessionSaveTest, ARestoredWorldStepsOnWithTheSameSumsAndSavesTheSameBytes)
{
    Populate(12);
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    // Changed after the save was taken. Only a player table really read from the bytes can bring
    // the 11 back.
    m_restoredHost.m_kSetups[0].m_iMemberId = 77;
    ASSERT_TRUE(Restore(saved));

    // Compared before either world steps, since a single step would change the clock and the units
    // and make the bytes differ for good reasons.
    EXPECT_EQ(WriteWorld(*m_pRestored), saved) << "saving the restored world gives the same bytes";
    EXPECT_EQ(m_pRestored->GetGenericIdCounter(), World().GetGenericIdCounter());
    EXPECT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
    // The empty slot 0 has to survive the trip, otherwise every unit would move down one slot and
    // the two arrays would no longer match.
    EXPECT_EQ(m_pRestored->GetCharacters()[0], nullptr);
    EXPECT_EQ(m_pRestored->GetScenario(), Scenario());
    EXPECT_EQ(m_pRestored->GetLocalDungeonIndex(), World().GetLocalDungeonIndex());
    EXPECT_EQ(m_restoredHost.m_kSetups[0].m_iMemberId, 11) << "the player table comes back";
    EXPECT_EQ(m_restoredHost.m_iNextCoroutine, 5);
    EXPECT_EQ(m_restoredHost.m_camera.m_eye, m_host.m_camera.m_eye);
    EXPECT_EQ(m_restoredHost.m_camera.m_target, m_host.m_camera.m_target);
    // Target (100, 300, 0) less eye (100, 200, 900), brought to length one. It shows that the view
    // was worked out again from the restored points.
    Common::Vector3 view{0.0f, 100.0f, -900.0f};
    view.Normalize();
    EXPECT_EQ(m_restoredHost.m_camera.GetViewDirection(), view);
    EXPECT_EQ(m_pRestored->GetCurrentMusic(), 0xAABBCCDDu);
    EXPECT_EQ(m_pRestored->GetEventMusic(), 0x11223344u);
    Common::TArray<int32_t> subscribers;
    m_pRestored->GetNoticeSubscribers(12, subscribers);
    EXPECT_EQ(subscribers.Count(), 2);
    const CSquadPet* pet = m_pRestored->GetPet(m_uPet);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->GetHolder(), World().GetCharacters()[2]->GetId());
    // The pet has walked from cell 3 to its holder's cell, and stands there again.
    const int32_t holderCell = World().GetCharacters()[2]->GetCurrentCellIndex();
    EXPECT_EQ(World().GetPet(m_uPet)->GetCellIndex(), holderCell);
    EXPECT_EQ(m_pRestored->GetPetCell(m_uPet), m_pRestored->GetDungeonGrid(2)->GetCell(holderCell));
    ASSERT_TRUE(m_pRestored->GetCentralZone() && m_pRestored->GetCentralZone()->IsFogOfWarCreated());

    // The shared generator comes back with the world: its seed, its position and its words.
    EXPECT_EQ(m_restoredHost.m_random.GetSeed(), m_host.m_random.GetSeed());
    EXPECT_EQ(m_restoredHost.m_random.GetIndex(), m_host.m_random.GetIndex());
    // Seed and position alone would not be enough: the draws to come are made from the words, so
    // all of them must match for both worlds to stay together.
    EXPECT_TRUE(std::equal(m_host.m_random.GetState(), m_host.m_random.GetState() + Common::CRandom::kWords,
                           m_restoredHost.m_random.GetState()));
    // Both worlds advance in pairs, each against its own host. The loop stops at the first step
    // whose sums differ, which is the useful one to look at, as everything after it follows from
    // that difference.
    for (int k = 1; k <= 20; ++k)
    {
        const NetSyncCrcs original = StepOnce(World(), m_host);
        const NetSyncCrcs restored = StepOnce(*m_pRestored, m_restoredHost);
        ASSERT_EQ(restored, original) << "step N+" << k;
        // Two sums of 0 would also be equal. A position sum other than 0 shows that units really
        // entered it, so the comparison above means something.
        ASSERT_NE(original.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION], 0);
    }
    EXPECT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count())
        << "the unit marked before the save is deleted in both";
}

// The effects kept with the game and the play screen's script icons come back; a world read
// without a play screen on the way saves the icons it brought back, and the next play screen's
// icons take them.
TEST_F(SessionSaveTest, KeptEffectsAndScriptIconsComeBackAndSaveTheSameBytes)
{
    // No steps are run, so the effects made below are the ones of interest and none of them has
    // had time to end.
    Populate(0);
    Gfx::CFxManager& fx = *m_host.m_world.GetFxManager();
    Gfx::CFxDesc loose;
    loose.m_iOctree = 0;
    // This flag is what puts an effect into the save. The spark further down is made the same way
    // without it and stays out.
    loose.m_bPersistent = true;
    const Gfx::CFx* torch = Gfx::AddFx("fx/torch.fx", &fx, nullptr, loose);
    ASSERT_NE(torch, nullptr);
    // The id is what links the two worlds: the restored manager must know the same effect under
    // the same number, though the object is another.
    const int32_t torchId = torch->m_iId;
    Gfx::CFxDesc passing;
    passing.m_iOctree = 0;
    ASSERT_NE(Gfx::AddFx("fx/spark.fx", &fx, nullptr, passing), nullptr); // not kept
    CActorCharacter& unit = *World().GetCharacters()[1];
    // Turned as a read unit is turned, so the effect hanging on it turns alike.
    unit.UpdateOrientation();
    Gfx::CFxDesc held;
    held.m_bAttach = true;
    held.m_bPersistent = true;
    const int32_t glowId = unit.LaunchFx("fx/glow.fx", held);
    ASSERT_GT(glowId, 0);

    CActorGui gui;
    m_host.m_pGui = &gui;
    auto* play = new CStateGuiPlay();
    ASSERT_TRUE(gui.ChangeState(play));
    CInfoIconManager& icons = play->GetInfoIconManager();
    icons.AddScriptIconOnCell(1, 12, "icon_cell");
    icons.AddScriptIconOnCharacter(unit.GetId(), "icon_unit");
    icons.AddScriptIconOnProp(2, 40000, "icon_prop");
    // Removing the middle icon leaves ids 0 and 2. The gap shows whether ids are saved as they are
    // or counted anew on load.
    icons.RemoveScriptIcon(1);
    // The save must come before the shutdown, because the script icons live in the play screen.
    // Afterwards the host's pointer is cleared, as gui is a local and the host outlives it.
    const std::string saved = WriteWorld(World());
    gui.Shutdown();
    m_host.m_pGui = nullptr;
    ASSERT_TRUE(Restore(saved));

    const Gfx::CFxManager& read = *m_restoredHost.m_world.GetFxManager();
    const Gfx::CFx* torchAgain = read.GetFx(torchId);
    ASSERT_NE(torchAgain, nullptr);
    EXPECT_STREQ(torchAgain->m_pObject->GetDesc().m_szModelFile, "fx/torch.fx");
    const CActorCharacter* unitAgain = m_pRestored->GetCharacterById(unit.GetId());
    ASSERT_NE(unitAgain, nullptr);
    const Gfx::CFx* glowAgain = read.GetFx(glowId);
    ASSERT_NE(glowAgain, nullptr);
    // An attached effect needs more than its id: it must name its unit as owner and hang on the
    // restored unit's render object, not on the one of the saving world.
    EXPECT_EQ(glowAgain->m_uOwner, unit.GetId());
    EXPECT_EQ(glowAgain->m_pObject->GetParent(), unitAgain->GetRenderObject());
    std::vector<int32_t> ids(unit.GetFxIds().begin(), unit.GetFxIds().end());
    std::vector<int32_t> idsAgain(unitAgain->GetFxIds().begin(), unitAgain->GetFxIds().end());
    EXPECT_EQ(idsAgain, ids) << "the unit's own effects and the kept one under their saved ids";
    // Each id the unit lists must also lead to an effect in the restored manager, otherwise the
    // unit would hold on to something that is not there.
    for (const int32_t id : idsAgain)
        EXPECT_NE(read.GetFx(id), nullptr) << id;
    // With the counter restored too, an effect made after the load gets the same id in both worlds
    // and cannot take one already in use.
    EXPECT_EQ(read.GetNextFxId(), fx.GetNextFxId());

    // A reference into the world, not a copy: the icons wait there until a play screen takes them,
    // and the update below empties this very map.
    CInfoIconManager::ScriptIcons& restored = m_pRestored->GetRestoredInfoIcons();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored.at(0).m_iKind, CInfoIconManager::ScriptCell);
    EXPECT_EQ(restored.at(0).m_iDungeon, 1);
    EXPECT_EQ(restored.at(0).m_iTarget, 12);
    EXPECT_EQ(restored.at(0).m_name, "icon_cell");
    EXPECT_EQ(restored.at(2).m_iKind, CInfoIconManager::ScriptProp);
    EXPECT_EQ(restored.at(2).m_iDungeon, 2);
    EXPECT_EQ(restored.at(2).m_iTarget, 40000);
    EXPECT_EQ(restored.at(2).m_name, "icon_prop");
    EXPECT_EQ(WriteWorld(*m_pRestored), saved) << "saving the restored world gives the same bytes";

    // The next play screen's first update takes them, once; its ids go on past them.
    CInfoIconManager next;
    next.Update(&restored);
    EXPECT_TRUE(restored.empty());
    EXPECT_EQ(next.GetScriptIcons().size(), 2u);
    EXPECT_EQ(next.FindScriptIcon(2)->m_name, "icon_prop");
    // The highest id taken over is 2, so the next icon gets 3; the free id 1 is not filled.
    EXPECT_EQ(next.AddScriptIconOnCell(1, 3, "icon_next"), 3);
    // An icon put in by hand after the first update. It has to stay in the map, which is what the
    // size of 1 checks.
    restored[9] = CInfoIconManager::SScriptIcon{};
    next.Update(&restored);
    EXPECT_EQ(restored.size(), 1u) << "only the first update takes restored icons";
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

// Script icon records in a save: bad ones fail the read.
TEST_F(SessionSaveTest, DamagedScriptIconsFailTheRead)
{
    CInfoIconManager::ScriptIcons icons;
    CInfoIconManager manager;
    manager.AddScriptIconOnCell(1, 5, "icon_cell");
    icons = manager.GetScriptIcons();
    auto root = [&icons](ZorRenderer::Serializer s) { CInfoIconManager::SerializeScriptIcons(s, icons); };
    // The manager needs an object with a Serialize method, so this wraps the free-standing record
    // function. The function holds icons by reference, so writing takes from that map and reading
    // fills the same one.
    struct SRoot
    {
        std::function<void(ZorRenderer::Serializer)> body;
        void Serialize(ZorRenderer::Serializer s) { body(s); }
    } record{root};
    const std::string saved = WriteRoot(record);
    // The count, then the id, kind, character, target, dungeon, cell, gameplay state, broken
    // mark, the image in 128 bytes and the red mask.
    ASSERT_EQ(saved.size(), 4u + 4 + 4 + 2 + 2 + 1 + 4 + 4 + 1 + 128 + 1);
    // The offsets follow from the widths above: count at 0, id at 4, kind at 8, character at 12,
    // target at 14, dungeon at 16, cell at 17, gameplay state at 21, broken mark at 25, image at
    // 26 and red mask at 154, 155 bytes in all.
    EXPECT_EQ(At<int32_t>(saved, 0), 1);
    EXPECT_EQ(At<int32_t>(saved, 8), CInfoIconManager::ScriptCell);
    EXPECT_EQ(At<int8_t>(saved, 16), 1);
    EXPECT_EQ(At<int32_t>(saved, 17), 5) << "the cell";
    EXPECT_EQ(saved.substr(26, 128), std::string("icon_cell") + std::string(119, '\0'));

    std::string otherKind = saved;
    Put(otherKind, 8, int32_t(4));
    std::string endless = saved;
    // Fills the image field, bytes 26 to 153, to its last byte, so that no zero is left to end the
    // name.
    std::memset(endless.data() + 26, 'i', 128);
    std::string huge = saved;
    Put(huge, 0, int32_t(0x7FFFFFFF));
    // The part from offset 4 is the record without the count. Appending it gives two whole records
    // with the same id, and the count is then raised to 2 so that the length is right and only the
    // repeated id is wrong.
    std::string twice = saved + saved.substr(4);
    Put(twice, 0, int32_t(2));
    std::string negative = saved;
    Put(negative, 4, int32_t(-1));
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a kind no script makes", otherKind}, {"an image without its end", endless},
        {"a count of 2^31 - 1", huge},         {"an id twice", twice},
        {"an id below 0", negative},           {"a truncated record", saved.substr(0, saved.size() - 1)},
    };
    for (const auto& c : cases)
    {
        // The map is filled again before each case, so every read starts from the one sound icon.
        // Still finding one afterwards shows that a failed read leaves the caller's map as it was.
        CInfoIconManager::ScriptIcons kept = manager.GetScriptIcons();
        icons = kept;
        EXPECT_FALSE(ReadRoot(record, c.bytes, World())) << c.what;
        EXPECT_EQ(icons.size(), 1u) << c.what << ": the icons before the read stay";
    }
}

TEST_F(SessionSaveTest, EconomyAchievementsAndTheDropTableComeBackAndSaveTheSameBytes)
{
    Populate(2);
    CActorPlayerDungeon& local = *World().GetPlayerDungeon(1);
    CDungeonEconomy& economy = local.GetEconomy();
    // Each change below touches another part of the economy with a value of its own, so a field
    // lost or swapped on load shows up in one of the checks.
    economy.AlterStorehouses(2);
    economy.StoreItem(120, ItemMaterial, true);
    economy.AlterTechPoints(4, false);
    economy.SetCardModifier(TrapCostLess, 25);
    RecordGameEvent(World(), 2, 2, 1, 2, 0xABCD, 0); // the sample's distinct room achievement
    RecordGameEvent(World(), 4, 23, 1, 1, 0, 2);     // completes the reputation achievement
    // Added at the end of the hero drops, so the test can find it as the last entry after the load
    // and know it by its weight of 9.
    World().GetDropTable().m_aHero.Add(CRandomDrop{7, 8, 9});
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(Restore(saved));
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);
    const CActorPlayerDungeon& restored = *m_pRestored->GetPlayerDungeon(1);
    EXPECT_EQ(restored.GetEconomy().GetMaterial(), 120);
    EXPECT_EQ(restored.GetEconomy().GetTechPoints(), economy.GetTechPoints());
    EXPECT_EQ(restored.GetEconomy().GetCardModifier(TrapCostLess), 25);
    // The sum is worked out over the economy's state, so it also catches differences in parts that
    // are not compared one by one here.
    EXPECT_EQ(restored.GetEconomy().GetSyncSum(), economy.GetSyncSum());
    EXPECT_EQ(restored.GetAchievementRows().GetRow(2)[0]->m_iValue, 2);
    // The distinct-room achievement remembers which rooms it has counted. Its one key must come
    // back with the value, or the same room would count again after a load.
    EXPECT_EQ(restored.GetAchievementRows().GetRow(2)[0]->m_aKeys.Count(), 1);
    EXPECT_TRUE(restored.GetAchievementRows().GetRow(4)[0]->m_bDone);
    EXPECT_EQ(restored.GetAchievementRows().GetCompletions(4), -1);
    EXPECT_EQ(m_pRestored->GetDropTable().m_iTotalWeight, World().GetDropTable().m_iTotalWeight);
    ASSERT_EQ(m_pRestored->GetDropTable().m_aHero.Count(), World().GetDropTable().m_aHero.Count());
    EXPECT_EQ(m_pRestored->GetDropTable().m_aHero[m_pRestored->GetDropTable().m_aHero.Count() - 1].m_iWeight,
              9);
    EXPECT_TRUE(m_restoredHost.m_kStats.empty()) << "nothing of the load reaches the statistics";

    // The clan's list has lost its room achievement since: the save is refused.
    const CDataSheet_Clan* clan = Scenario()->Clans.GetAt(local.GetStyle());
    ASSERT_NE(clan, nullptr);
    ASSERT_NE(clan->Achievements.Get(), nullptr);
    // Sheets are handed out as const, so the cast is needed to alter the list. The change reaches
    // both worlds through their shared manager and therefore comes last, after all checks that
    // need the full list.
    const_cast<CDataSheet_AchievementList*>(clan->Achievements.Get())->RoomAchievements.Clear();
    m_pRestored->Clear();
    m_log.Clear();
    EXPECT_FALSE(Restore(saved));
    EXPECT_TRUE(m_log.Contains("achievement rows do not match the clan's list"));
    ExpectNothingKept("a lost achievement");
}

TEST_F(SessionSaveTest, RegisteredRoomPrefabsAreSavedByTheirSheetNamesAndRegisteredAgain)
{
    DungeonTest::CopySampleLevels(m_folder);
    // Both levels are locals while the worlds are fixture members, which would normally outlive
    // them. The guard below turns that order round.
    CLevel level;
    CLevel restoredLevel;
    m_host.m_pLevel = &level;
    m_restoredHost.m_pLevel = &restoredLevel;
    // The worlds go before their levels.
    struct SWorldsFirst
    {
        std::unique_ptr<CActorSession>& restored;
        std::unique_ptr<CActorSession>& saved;
        // Declared after the levels, the guard is destroyed before them on every way out of the
        // test, an early return from a failed ASSERT included. The two worlds are thus gone while
        // their levels still exist.
        ~SWorldsFirst()
        {
            restored.reset();
            saved.reset();
        }
    } worldsFirst{m_pRestored, m_pSession};
    InitWorld();
    // A negative index means the room is not registered; without this check the prefab lookup
    // further down could use an index that is no index.
    const int32_t kitchen = level.FindRoomIndex("kitchen.room");
    ASSERT_GE(kitchen, 0);
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find(std::string("kitchen.room") + '\0'), std::string::npos);
    EXPECT_EQ(saved.find(level.GetRoomPrefabs().GetAt(kitchen)->GetName()), std::string::npos)
        << "not by the prefab's file";

    m_asserts.Clear();
    EXPECT_TRUE(Restore(saved));
    // The same index is needed, not just the same name, because a room is addressed by its place
    // in the prefab list and a changed order would give another room.
    EXPECT_EQ(restoredLevel.FindRoomIndex("kitchen.room"), kitchen);
    EXPECT_EQ(restoredLevel.GetRoomPrefabs().Count(), level.GetRoomPrefabs().Count());
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}

TEST_F(SessionSaveTest, ABuildOrderOfAPlayerDungeonComesBackAsItsClassInTheRestoredWorld)
{
    // Orders are kept as pointers to a base class and made again from a class id in the bytes.
    // Without the registered factories a load could not make them.
    RegisterGameFactories(); // as the program does at start-up
    Populate(2);
    CActorPlayerDungeon* dungeon = World().GetPlayerDungeon(1);
    ASSERT_NE(dungeon, nullptr);
    auto* hall = new CHallBuildRequest(&World());
    hall->SetDungeon(1);
    // Set by hand to a number that differs from what a new request has, so finding 41 again proves
    // it was read.
    hall->SetRequestId(41);
    dungeon->AddBuildRequest(hall);
    const std::string saved = WriteWorld(World());
    ASSERT_TRUE(Restore(saved));

    const CActorPlayerDungeon* restored = m_pRestored->GetPlayerDungeon(1);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetBuildRequests().Count(), 1);
    // The list holds base pointers, so only a dynamic_cast shows that the object is a hall order
    // again and not some other request with the same fields.
    const auto* back = dynamic_cast<const CHallBuildRequest*>(restored->GetBuildRequests()[0]);
    ASSERT_NE(back, nullptr) << "made again by its class id";
    EXPECT_EQ(back->GetRequestId(), 41);
    EXPECT_EQ(back->GetDungeon(), 1);
    // A pointer to the world cannot come from the bytes. It is filled in from the reader's owner,
    // which must be the restored world and not the saving one.
    EXPECT_EQ(back->GetSession(), m_pRestored.get()) << "it belongs to the world that read it";
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);
}

// The world reads its units before its orders: a worker carrying an order's bag takes the read
// order's bag back into its hand once the order has made it, and the world saves the same bytes.
TEST_F(SessionSaveTest, AWorkerCarryingAnOrdersBagComesBackWithItInItsHand)
{
    RegisterGameFactories(); // as the program does at start-up
    Populate(2);
    CActorPlayerDungeon* dungeon = World().GetPlayerDungeon(2);
    ASSERT_NE(dungeon, nullptr);
    CActorCharacter* worker = World().GetCharacters()[2];
    // The order is given to dungeon 2, so its worker must belong there as well; slot 2 of the
    // array is a unit of that dungeon.
    ASSERT_EQ(worker->GetParentDungeon(), 2);
    auto* order = new CTransportRequest(&World());
    order->Create(2, 5, 0);
    order->SetId(7);
    order->SetWorker(worker->GetId());
    dungeon->AddTransportRequest(order);
    // The hand names its load by dungeon and order id, here 2 and 7, so the order must already
    // have its id and stand in the dungeon's list.
    worker->GetHand(0)->EquipTransportObject(2, 7);
    ASSERT_TRUE(worker->GetHand(0)->IsHolding());
    const std::string saved = WriteWorld(World());
    ASSERT_TRUE(Restore(saved));

    const CTransportRequest* back = m_pRestored->GetPlayerDungeon(2)->GetTransportRequest(7);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetBag(), nullptr);
    const CActorCharacter* carrier = m_pRestored->GetCharacterById(worker->GetId());
    ASSERT_NE(carrier, nullptr);
    const CActorWeapon* hand = carrier->GetHand(0);
    EXPECT_TRUE(hand->IsHolding());
    // Compared by address: the hand must hold the bag the read order made, not a second one of its
    // own, as otherwise the order and the worker would no longer speak of the same object.
    EXPECT_EQ(hand->GetObject(), back->GetBag());
    EXPECT_EQ(hand->GetTransportRequest(), 7);
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);
}

// Copies a prop's cells into a vector, so that EXPECT_EQ can compare whole lists and print both
// when they differ.
std::vector<int32_t> Cells(const CHallProp& prop)
{
    return std::vector<int32_t>(prop.GetCells().begin(), prop.GetCells().end());
}

TEST_F(SessionSaveTest, HallPropsComeBackWithTheirLightsPlacedAgainAndTheLightListsFromTheSheets)
{
    Populate(1);
    CActorPlayerDungeon* dungeon = World().GetPlayerDungeon(1);
    ASSERT_NE(dungeon, nullptr);
    // A quarter turn about the y axis, as 0.7071 is both the sine and the cosine of half of 90
    // degrees. A plain identity would not show whether the rotation is saved.
    const Common::Quaternion turn{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    const Common::Vector3 place{150.0f, 0.0f, 250.0f};
    CLevelNodeElement* light = CreateElementInDungeon(World(), 1, "lights/torch_hall.xml", turn, place);
    ASSERT_NE(light, nullptr);
    // As a level's hall prop is, the light is named apart from its file.
    light->SetName("torch_hall_07");
    dungeon->RegisterHallProp(dungeon->GetGrid()->GetWidth() * 3 + 4, light);
    // The second prop has no node, so the save must tell a missing light from a present one. The
    // two cells lie in different rows, which keeps the two cell lists apart.
    dungeon->RegisterHallProp(dungeon->GetGrid()->GetWidth() * 6 + 5, nullptr);
    ASSERT_EQ(dungeon->GetHallProps().Count(), 2);
    const std::string saved = WriteWorld(World());
    ASSERT_TRUE(Restore(saved));

    const CActorPlayerDungeon* restored = m_pRestored->GetPlayerDungeon(1);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetHallProps().Count(), 2);
    const CHallProp& lit = *restored->GetHallProps()[0];
    ASSERT_NE(lit.GetNode(), nullptr) << "a light is placed again from its file";
    // A different address shows that the restored dungeon placed a light of its own and does not
    // point into the saving world.
    EXPECT_NE(lit.GetNode(), light);
    EXPECT_EQ(lit.GetNode()->GetType(), CLevelNodeElement::kType);
    EXPECT_STREQ(static_cast<const CLevelNodeElement*>(lit.GetNode())->GetFileName(),
                 "lights/torch_hall.xml");
    EXPECT_EQ(lit.GetNode()->GetPosition(), light->GetPosition());
    EXPECT_EQ(lit.GetNode()->GetRotation(), light->GetRotation());
    EXPECT_EQ(Cells(lit), Cells(*dungeon->GetHallProps()[0]));
    EXPECT_EQ(restored->GetHallProps()[1]->GetNode(), nullptr) << "a prop without a node stays without";
    EXPECT_EQ(Cells(*restored->GetHallProps()[1]), Cells(*dungeon->GetHallProps()[1]));
    // Compares the lists by sheet address. That works because both hosts share one sheet manager,
    // and it also checks the order.
    const auto sheets = [](const Common::TArray<const CDataSheet_HallLight*>& lights)
    { return std::vector<const CDataSheet_HallLight*>(lights.begin(), lights.end()); };
    EXPECT_FALSE(sheets(dungeon->GetHallLights()).empty());
    EXPECT_EQ(sheets(restored->GetHallLights()), sheets(dungeon->GetHallLights()));
    EXPECT_EQ(sheets(restored->GetVestibuleLights()), sheets(dungeon->GetVestibuleLights()));
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);
}

TEST_F(SessionSaveTest, ItemsComeInTheirOrderAndEncodings)
{
    // Four different bytes, so a field read in the wrong order or one byte off cannot give the
    // same number.
    m_host.m_iNextCoroutine = 0x01020304;
    // Without a scenario no dungeons or units are made, which keeps most lists empty and lets the
    // offsets be counted by hand. The 2 and the true come back below as difficulty and campaign
    // flag.
    m_pSession->Init(nullptr, 2, true);
    m_host.m_world.GetFxManager()->SetNextFxId(9);
    World().SetMusic(7, 8);
    const std::string bytes = WriteWorld(World());
    Common::CByteReader in(bytes.data(), bytes.size());
    int32_t word = 0;
    ASSERT_TRUE(in.Read(word));
    EXPECT_EQ(word, 0x01020304) << "the script host's next coroutine id";
    ASSERT_TRUE(in.Read(word));
    EXPECT_EQ(word, 9) << "next fx id";
    // The player table is 240 bytes with a slot every 60, so it has room for four. Both member ids
    // are below 256, so the first byte of a slot is enough to check them.
    uint8_t table[240];
    ASSERT_TRUE(in.ReadBytes(table, sizeof(table)));
    EXPECT_EQ(table[0], 11) << "slot 0's member id";
    EXPECT_EQ(table[60], 22) << "slot 1's member id";
    ASSERT_TRUE(in.Read(word));
    EXPECT_EQ(word, 0) << "registered room prefabs";
    float time = -1.0f;
    // The variables start at -1 because 0 is the expected value of each; a read that stored
    // nothing would otherwise pass unnoticed.
    int16_t counter = -1;
    int8_t local = -1;
    ASSERT_TRUE(in.Read(time) && in.Read(counter) && in.Read(local));
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(local, 0);
    int64_t id = -1;
    // A container is written as a four-byte count and an eight-byte buffer id, and its content
    // follows only when there is a buffer.
    ASSERT_TRUE(in.Read(word) && in.Read(id));
    EXPECT_EQ(word, 0) << "character map count";
    EXPECT_EQ(id, 0) << "an empty map has no buffer";
    ASSERT_TRUE(in.Read(word) && in.Read(id));
    EXPECT_EQ(word, 0) << "dungeons";
    ASSERT_TRUE(in.Read(word) && in.Read(id));
    // Even an empty world has one entry here. So the buffer gets an id, and the entry itself is
    // the eight-byte 0 of a null pointer.
    EXPECT_EQ(word, 1) << "characters: the null slot 0";
    EXPECT_NE(id, 0);
    ASSERT_TRUE(in.Read(id));
    EXPECT_EQ(id, 0) << "slot 0 is a null id";

    // The tail, read backwards: pets count, scenario name, projectiles, player count,
    // difficulty, campaign flag, camera eye and target, fog count, effects, music, info icons,
    // then the additions: their version and the shared generator.
    const size_t tail = 4 + 48 + 12 + 1 + 4 + 1 + 24 + 4 + 4 + 8 + 4 + kAdditionsSize;
    // The fields before the additions make 114 bytes and the additions 12 + 4 * 624 = 2508, so the
    // tail begins 2622 bytes before the end. Counting from the end avoids following everything
    // that lies between.
    ASSERT_GT(bytes.size(), tail);
    Common::CByteReader end(bytes.data() + bytes.size() - tail, tail);
    ASSERT_TRUE(end.Read(word));
    EXPECT_EQ(word, 0) << "pet count";
    char name[48];
    ASSERT_TRUE(end.ReadBytes(name, sizeof(name)));
    EXPECT_EQ(std::string(name, sizeof(name)), std::string(48, '\0'));
    ASSERT_TRUE(end.Read(word) && end.Read(id));
    EXPECT_EQ(word, 0) << "projectiles";
    uint8_t byte = 0;
    ASSERT_TRUE(end.Read(byte) && end.Read(word));
    EXPECT_EQ(byte, 0) << "player count";
    EXPECT_EQ(word, 2) << "difficulty";
    ASSERT_TRUE(end.Read(byte));
    EXPECT_EQ(byte, 1) << "campaign flag";
    float camera[6];
    for (float& value : camera)
        ASSERT_TRUE(end.Read(value));
    // The six floats are eye x, y, z and then target x, y, z, so index 2 is the height of the eye,
    // which stands at 1 in a host that nobody moved.
    EXPECT_EQ(camera[2], 1.0f) << "eye z";
    int32_t fog = -1, effects = -1, icons = -1;
    uint32_t music = 0, eventMusic = 0;
    ASSERT_TRUE(end.Read(fog) && end.Read(effects) && end.Read(music) && end.Read(eventMusic) &&
                end.Read(icons));
    EXPECT_EQ(fog, 0);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(music, 7u);
    EXPECT_EQ(eventMusic, 8u);
    EXPECT_EQ(icons, 0) << "the info icon count is written outside the in-game screen too";
    uint32_t seed = 0;
    ASSERT_TRUE(end.Read(word) && end.Read(seed));
    EXPECT_EQ(word, 2) << "the additions' version (no dungeon: no dug marks)";
    EXPECT_EQ(seed, 1234u) << "the seed the host's generator was given";
    ASSERT_TRUE(end.Read(word));
    EXPECT_EQ(word, m_host.m_random.GetIndex()) << "the generator's position";
    for (int i = 0; i < Common::CRandom::kWords; ++i)
    {
        uint32_t value = 0;
        ASSERT_TRUE(end.Read(value));
        ASSERT_EQ(value, m_host.m_random.GetState()[i]) << "word " << i;
    }
    // Nothing may be left over: a new field anywhere in the tail changes its length, and this test
    // must then be changed along with it.
    EXPECT_EQ(end.GetRemaining(), 0u);
}

// A script draws math.random from the shared generator, which the saved world carries: a world
// restored from the save, with a script host of its own restored from the saved script state,
// draws what the saving world draws next.
TEST_F(SessionSaveTest, AScriptsRandomDrawsGoOnAfterASaveAndALoad)
{
    TestSupport::CTempFolder user("user");
    TestSupport::WriteFile(user / "Lua/Init.lua", "function PreInit()\nend");
    // Returns the draws as one comma-separated string, so a whole run is compared at once. Each
    // call really advances the generator of the given script host.
    auto draws = [](CLuaManager& scripts, int count)
    {
        const std::string chunk = "local t = {} for i = 1, " + std::to_string(count) +
                                  " do t[i] = math.random(1000000) end return table.concat(t, ',')";
        EXPECT_EQ(luaL_dostring(scripts.GetState(), chunk.c_str()), 0);
        // The text belongs to Lua and may be collected once it is popped, so it is copied into a
        // std::string first.
        const std::string drawn = lua_tostring(scripts.GetState(), -1);
        lua_pop(scripts.GetState(), 1);
        return drawn;
    };
    Populate(6);
    ::testing::internal::CaptureStderr();
    CLuaManager saving;
    // The script host draws from the world's own generator and keeps none of its own. It is set
    // before Lua starts, so no draw can come from anywhere else.
    saving.SetRandom(&m_host.m_random);
    ASSERT_TRUE(saving.StartLua(user.Path().c_str()));
    // These draws move the generator on before the save. Without them a load that merely started
    // again from the seed could look right.
    const std::string before = draws(saving, 5);
    const std::string world = WriteWorld(World());
    // World and script state are both taken here with no draw between them; a draw in the middle
    // would leave the saved generator behind the saving one.
    std::string scripts;
    ASSERT_TRUE(saving.SaveToBytes(scripts));

    ASSERT_TRUE(Restore(world));
    CLuaManager restored;
    restored.SetRandom(&m_restoredHost.m_random);
    ASSERT_TRUE(restored.StartLua(user.Path().c_str()));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(restored.Load(int32_t(scripts.size()), scripts.data()));
    // Drawn only after both saves, so this run and the one of the restored host start at the same
    // position.
    const std::string next = draws(saving, 12);
    EXPECT_EQ(draws(restored, 12), next);
    // Guards against a generator that repeats itself: the draws after the save must not be the
    // five from before it, or equal strings would prove little.
    EXPECT_NE(next.substr(0, before.size()), before);
}

TEST_F(SessionSaveTest, ABodyWithoutTheGeneratorStillLoadsAndADamagedGeneratorIsRefused)
{
    Populate(6);
    // A cell of dungeon 1 dug a moment ago: its mark follows the version word and the empty
    // list of the central zone, before that of dungeon 2 and the generator.
    CNavMap& grid = *World().GetDungeonGrid(1);
    // Made after the last step, so the mark still has its full time when it is saved and can be
    // compared with the constant exactly.
    grid.MarkDigged(1, 1);
    ASSERT_EQ(World().GetDungeons().Count(), 3);
    // The count of the central zone, then for dungeon 1 its count and one mark of cell and time,
    // then the count of dungeon 2: 4 + 4 + 8 + 4 = 20 bytes.
    constexpr size_t kMarks = 4 + 4 + 8 + 4;
    const std::string saved = WriteWorld(World());
    ASSERT_GT(saved.size(), kAdditionsSize + kMarks);
    // The version word stands here. The mark follows 12 bytes on, behind the version and two
    // counts, which puts its own list's count at mark - 4 and its time at mark + 4. The generator
    // begins with its seed, so its position lies at generator + 4.
    const size_t additions = saved.size() - kAdditionsSize - kMarks;
    const size_t mark = additions + 4 + 4 + 4;
    const size_t generator = additions + 4 + kMarks;
    EXPECT_EQ(At<int32_t>(saved, mark - 4), 1) << "one mark in dungeon 1";
    // Cells are numbered row by row, so column 1 of row 1 is one whole width plus 1.
    EXPECT_EQ(At<int32_t>(saved, mark), grid.GetWidth() + 1);
    EXPECT_EQ(At<float>(saved, mark + 4), CNavMap::kDugMarkTime);
    ASSERT_TRUE(Restore(saved));
    const CNavMap& restored = *m_pRestored->GetDungeonGrid(1);
    ASSERT_EQ(restored.GetDugMarks().Count(), 1) << "the cell goes on counting down";
    EXPECT_EQ(restored.GetDugMarks()[0].m_iCell, grid.GetWidth() + 1);
    EXPECT_TRUE(restored.GetCellAt(1, 1)->HasFlags(Digged));
    // A slot of version 1 holds the generator alone: it loads without marks.
    std::string first = saved.substr(0, additions + 4) + saved.substr(generator);
    // Both cuts keep their own version word or lack it on purpose; here the word must be set to 1
    // as well, since it tells the reader that no marks come before the generator.
    Put<int32_t>(first, additions, 1);
    m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
    ASSERT_TRUE(Restore(first));
    EXPECT_EQ(m_pRestored->GetDungeonGrid(1)->GetDugMarks().Count(), 0);
    m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
    // A slot of the first layout ends with the info icons; the generator stays as it was.
    m_restoredHost.m_random.Seed(99);
    // One draw after seeding leaves seed 99 and position 1, a state unlike the saved one. The
    // checks below use it to see whether a load touched the generator.
    m_restoredHost.m_random.Rand32();
    ASSERT_TRUE(Restore(saved.substr(0, additions)));
    EXPECT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
    EXPECT_EQ(m_restoredHost.m_random.GetSeed(), 99u);
    EXPECT_EQ(m_restoredHost.m_random.GetIndex(), 1);

    const struct
    {
        const char* what;
        // Each case damages a fresh copy of the sound body at one spot. The counts and the cell
        // are tried at both ends of their range, and GetCellCount() is the first number past the
        // last cell.
        std::function<void(std::string&)> damage;
        // Part of the line the refusal must log. It ties each case to its own check, so a body
        // turned down for some other reason fails the test.
        const char* line;
    } cases[] = {
        {"another version", [&](std::string& b) { Put<int32_t>(b, additions, 3); },
         "the additions of the body are of another version"},
        {"more marks than cells", [&](std::string& b) { Put<int32_t>(b, mark - 4, 1 << 30); },
         "a dug mark count beyond the grid's cells"},
        {"a negative mark count", [&](std::string& b) { Put<int32_t>(b, mark - 4, -1); },
         "a dug mark count beyond the grid's cells"},
        {"a mark off the grid", [&](std::string& b) { Put<int32_t>(b, mark, grid.GetCellCount()); },
         "a dug mark off the grid or out of its time"},
        {"a mark without time", [&](std::string& b) { Put<float>(b, mark + 4, 0.0f); },
         "a dug mark off the grid or out of its time"},
        {"a mark whose time is no number", [&](std::string& b) { Put<float>(b, mark + 4, NAN); },
         "a dug mark off the grid or out of its time"},
        {"a position beyond the words", [&](std::string& b) { Put<int32_t>(b, generator + 4, 625); },
         "a generator position beyond its words"},
        {"a negative position", [&](std::string& b) { Put<int32_t>(b, generator + 4, -1); },
         "a generator position beyond its words"},
        {"words cut short", [](std::string& b) { b.resize(b.size() - 1); }, "Serializer:"},
    };
    for (const auto& c : cases)
    {
        std::string bytes = saved;
        c.damage(bytes);
        // A new world for each case, so that nothing found in it afterwards can come from the case
        // before.
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
        m_log.Clear();
        EXPECT_FALSE(Restore(bytes)) << c.what;
        EXPECT_TRUE(m_log.Contains(c.line)) << c.what;
        ExpectNothingKept(c.what);
        // The host's generator must still stand where the one draw left it. That holds even for
        // the body cut in its last word, so the words may not be put into use until all of them
        // have been read.
        EXPECT_EQ(m_restoredHost.m_random.GetSeed(), 99u) << c.what;
        EXPECT_EQ(m_restoredHost.m_random.GetIndex(), 1) << c.what;
    }
}

// A holder of one pointer, the way the world's arrays hand their objects to the serializer.
struct SDungeonRoot
{
    // Typed as the base class, so the class id in the bytes decides what is made. A refused read
    // leaves it null; after a good one the test has to delete the object.
    CActorDungeon* m_pDungeon = nullptr;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pDungeon); }
};

TEST_F(SessionSaveTest, APlayerDungeonIsItsClassIdTheBaseBodyThenItsOwnFields)
{
    InitWorld();
    // Lives on the stack and not in the world. The root only points to it for writing and does not
    // delete it.
    CActorPlayerDungeon dungeon(World());
    // Without a level loader the dungeon stands on a plain ground of 20 x 20 cells.
    ASSERT_FALSE(dungeon.Init(0, 3, nullptr, 0, 3)) << "no sheet";
    ASSERT_NE(dungeon.GetGround(), nullptr);
    dungeon.SetAvatarId(0x0506);
    const CDataSheet_Potion* heal = GetSheet<CDataSheet_Potion>(&m_manager, "heal.potion");
    ASSERT_NE(heal, nullptr);
    // Slots 1 and 3 are filled and 0 and 2 left empty, so the saved slots alternate and a shift by
    // one would show.
    dungeon.SetPotion(1, heal);
    dungeon.SetPotion(3, heal);
    // The name field is 128 bytes with its closing zero, so 127 letters are the longest name that
    // fits and 128 the shortest that does not.
    const std::string longName(127, 'v');
    ASSERT_TRUE(dungeon.SetNamedValue(longName.c_str(), -7));
    EXPECT_FALSE(dungeon.SetNamedValue(std::string(128, 'w').c_str(), 1)) << "a name of 128 is refused";
    SDungeonRoot root{&dungeon};
    const std::string bytes = WriteRoot(root);
    ASSERT_FALSE(bytes.empty());

    std::string expected;
    // value in width bytes, little-endian (zeros past the eighth byte).
    auto put = [&expected](uint64_t value, int width)
    {
        // put(0x0506, 2) appends 06 05. A width of 12 with value 0 writes an empty array in one
        // go: four bytes of count and eight of null buffer id.
        for (int i = 0; i < width; ++i, value = i < 8 ? value >> 8 : 0)
            expected.push_back(static_cast<char>(value & 0xFF));
    };
    auto putFloat = [&put](float value)
    {
        uint32_t word = 0;
        std::memcpy(&word, &value, 4);
        put(word, 4);
    };
    // Object ids count from 1 within a run, as 0 stands for a null pointer. The dungeon is the
    // first object met, so it gets 1.
    put(1, 8); // the pointer's object id
    put(Common::MakeClassId("CActorPlayerDungeon"), 4);
    put(3, 1); // index
    put(3, 1); // team
    for (int i = 0; i < 3; ++i)
        putFloat(dungeon.GetColour()[i]);
    put(0, 1); // a plain ground
    for (const float value : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        putFloat(value); // the ground's rotation and position
    // Sides of 2000 for 20 cells, that is 100 units to a cell.
    put(2000, 4);        // the ground's sides
    put(2000, 4);
    ASSERT_GT(bytes.size(), expected.size());
    // Only the start of the base body is compared byte for byte. What follows it is found by its
    // content further down, so the length between need not be known.
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    // The dungeon's own fields follow the base body.
    expected.clear();
    put(0, 4);      // style
    put(0x0506, 2); // avatar id
    put(0, 4);      // event counter
    put(1, 4);      // next request id
    for (int orders = 0; orders < 3; ++orders)
        put(0, 12); // build, repair and transport orders: count 0, null buffer
    // The searched piece is 4 + 2 + 4 + 4 + 36 = 50 bytes, most of them 0. The second search makes
    // sure that it occurs once, so the match is not some other run of zeros.
    const size_t at = bytes.find(expected);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(expected, at + 1), std::string::npos) << "once";
    // The tail: the named value (count, value, 128 name bytes), the completed quests, then
    // the potion slots 0, heal, 0, heal.
    const int32_t healId = m_manager.SheetNameToId("heal.potion");
    std::string tail;
    // Swapping with the empty string leaves expected empty and ready for the last piece.
    expected.swap(tail);
    put(1, 4);
    // As four bytes -7 is F9 FF FF FF; the cast to an unsigned word keeps just those.
    put(static_cast<uint32_t>(-7), 4);
    expected += longName + std::string(1, '\0');
    put(0, 12);
    for (const int32_t id : {0, healId, 0, healId})
        put(static_cast<uint32_t>(id), 4);
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);

    SDungeonRoot read;
    ASSERT_TRUE(ReadRoot(read, bytes, World()));
    auto* restored = dynamic_cast<CActorPlayerDungeon*>(read.m_pDungeon);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetAvatarId(), 0x0506);
    EXPECT_EQ(restored->GetTeam(), 3);
    EXPECT_EQ(restored->GetPotion(0), nullptr);
    EXPECT_EQ(restored->GetPotion(1), heal);
    EXPECT_EQ(restored->GetPotion(2), nullptr);
    EXPECT_EQ(restored->GetPotion(3), heal);
    ASSERT_NE(restored->FindNamedValue(longName.c_str()), nullptr);
    EXPECT_EQ(*restored->FindNamedValue(longName.c_str()), -7);
    // Writing again covers the fields that have no check of their own above.
    EXPECT_EQ(WriteRoot(read), bytes) << "the restored dungeon saves the same bytes";
    delete read.m_pDungeon;

    std::string unterminated = bytes;
    // Counted from the end: 16 bytes of potion slots, 12 of the empty quest list, then the 128 of
    // the name. Its last byte is the closing zero, and overwriting it leaves the name without an
    // end.
    const size_t nameAt = bytes.size() - 16 - 12 - 128;
    unterminated[nameAt + 127] = 'x';
    SDungeonRoot refused;
    EXPECT_FALSE(ReadRoot(refused, unterminated, World()));
    EXPECT_TRUE(m_log.Contains("a named value's name does not end inside its field"));
    EXPECT_EQ(refused.m_pDungeon, nullptr);
}

struct SSquadRoot
{
    // The null is the bag's empty value, the content of an unused slot, and it is written with the
    // bag as well.
    Common::TBag<CActorSquad*> m_bag{nullptr};
    void Serialize(ZorRenderer::Serializer s) { s.Serialize(m_bag); }
    void DeleteSquads()
    {
        // The bag holds bare pointers, so its squads must be deleted by hand. The walk visits used
        // slots only and ends when the next one would lie at the capacity.
        for (int slot = m_bag.FirstUsed(); slot < m_bag.Capacity(); slot = m_bag.NextUsed(slot))
            delete m_bag.Get(slot);
    }
};

TEST_F(SessionSaveTest, ASquadBagOf64SlotsWritesItsCapacitiesCursorCountAndANullEmptyValue)
{
    InitWorld();
    SSquadRoot root;
    root.m_bag.Init(64);
    for (int i = 0; i < 3; ++i)
    {
        CActorSquad* squad = new CActorSquad(World());
        // Add gives the slot, which becomes the squad's id. So slots and ids are 0, 1, 2 and the
        // generic ids 20, 21, 22, which the checks after the load expect.
        squad->Init(1, static_cast<uint16_t>(20 + i), static_cast<int16_t>(root.m_bag.Add(squad)), i);
    }
    const std::string bytes = WriteRoot(root);
    ASSERT_FALSE(bytes.empty());
    Common::CByteReader in(bytes.data(), bytes.size());
    int32_t capacity = 0;
    int64_t slotsId = 0;
    ASSERT_TRUE(in.Read(capacity) && in.Read(slotsId));
    EXPECT_EQ(capacity, 64);
    EXPECT_NE(slotsId, 0);
    // The 64 slot ids, then the squads' bodies, the first beginning with its status, squad id
    // and generic id; the used flags and the bag's three words close the record.
    ASSERT_TRUE(in.Skip(64 * 8));
    // Starts at 1 because 0 is expected, so a word that was never filled would be noticed.
    uint32_t status = 1;
    int16_t squadId = -1;
    uint16_t genericId = 0;
    ASSERT_TRUE(in.Read(status) && in.Read(squadId) && in.Read(genericId));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(squadId, 0);
    EXPECT_EQ(genericId, 20);
    // Capacity 4, flags buffer id 8, one byte for each of the 64 used flags, cursor 4, count 4 and
    // empty value 8, together 92 bytes. Everything between the first squad's ids and this trailer
    // is skipped.
    constexpr size_t kTrailer = 4 + 8 + 64 + 4 + 4 + 8;
    ASSERT_GE(in.GetRemaining(), kTrailer);
    ASSERT_TRUE(in.Skip(in.GetRemaining() - kTrailer));
    int32_t usedCapacity = 0;
    int64_t flagsId = 0;
    ASSERT_TRUE(in.Read(usedCapacity) && in.Read(flagsId));
    EXPECT_EQ(usedCapacity, 64);
    EXPECT_NE(flagsId, 0);
    // Slots and used flags are two buffers, so each has an id of its own; the same id twice would
    // make the reader take one for the other.
    EXPECT_NE(flagsId, slotsId);
    ASSERT_TRUE(in.Skip(64));
    int32_t cursor = -1, count = -1;
    int64_t empty = -1;
    ASSERT_TRUE(in.Read(cursor) && in.Read(count) && in.Read(empty));
    // Slots 0 to 2 are taken, so the cursor stands at 3, where the next squad would go.
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(in.GetRemaining(), 0u);
    root.DeleteSquads();

    SSquadRoot read;
    ASSERT_TRUE(ReadRoot(read, bytes, World()));
    EXPECT_EQ(read.m_bag.Capacity(), 64);
    EXPECT_EQ(read.m_bag.Count(), 3);
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(read.m_bag.Get(slot)->GetGenericId(), 20 + slot);
        EXPECT_EQ(read.m_bag.Get(slot)->GetSquadId(), slot);
        EXPECT_STREQ(read.m_bag.Get(slot)->GetDefaultAction(), "SquadGuard");
    }
    read.DeleteSquads();
}

TEST_F(SessionSaveTest, DamagedBodiesAreRefusedAndNothingOfThemIsKept)
{
    Populate(3);
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    // Script counter 4, next fx id 4 and player table 240 put the count of the room prefabs at
    // offset 248.
    const size_t prefabCount = 4 + 4 + 240;
    std::string unknownClass = saved;
    const uint32_t central = Common::MakeClassId("CActorCentralZone");
    const size_t classAt = FindBytes(saved, &central, 4);
    ASSERT_NE(classAt, std::string::npos);
    Put(unknownClass, classAt, Common::MakeClassId("CActorNothing"));
    std::string unterminated = saved;
    const size_t nameAt = saved.find(SessionTest::CSessionTest::kScenario);
    ASSERT_NE(nameAt, std::string::npos);
    // Covers the whole 48-byte field, so no closing zero is left in it; the fields after it stay
    // sound.
    std::memset(unterminated.data() + nameAt, 'A', 48);
    std::string negative = saved;
    Put(negative, prefabCount, int32_t(-1));
    std::string huge = saved;
    Put(huge, prefabCount, int32_t(0x7FFFFFFF));
    std::string wrongPlace = saved;
    // The index byte follows directly behind the four-byte class id. The central zone belongs at
    // index 0, so a 1 there is a sound number in the wrong place.
    Put(wrongPlace, classAt + 4, int8_t(1)); // the central zone's index byte

    const struct
    {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"an unregistered class id", unknownClass, "unregistered class id"},
        {"an unterminated scenario name", unterminated, "a name does not end inside its field"},
        {"a negative count", negative, "a negative element count"},
        {"a huge count", huge, "Serializer: "},
        {"the central zone at another index", wrongPlace, "a dungeon is missing or out of its place"},
    };
    for (const auto& c : cases)
    {
        m_log.Clear();
        // The world is used again for every case, so it must be emptied first; otherwise the
        // checks could find what an earlier case or load left.
        m_pRestored->Clear();
        EXPECT_FALSE(Restore(c.bytes)) << c.what;
        EXPECT_TRUE(m_log.Contains(c.line)) << c.what;
        ExpectNothingKept(c.what);
    }
    // Tries up to 37 lengths spread over the body, beginning with an empty one. The + 1 keeps the
    // step above 0 for a short body, and the full length is never among them.
    for (size_t cut = 0; cut < saved.size(); cut += saved.size() / 37 + 1)
    {
        m_pRestored->Clear();
        EXPECT_FALSE(Restore(saved.substr(0, cut))) << "cut at " << cut;
        ExpectNothingKept("cut at " + std::to_string(cut));
    }
    m_pRestored->Clear();
    EXPECT_TRUE(Restore(saved)) << "the same world reads the sound body after the refusals";
}

TEST_F(SessionSaveTest, ReadingAfterAnEffectWasMadeShowsTheFxIdTextOnce)
{
    Populate(0);
    const std::string saved = WriteWorld(World());
    // A load sets the saved id, then the rebuilt units' weapons make their fx.
    ASSERT_TRUE(Restore(saved));
    // The number to expect after any load of this body: the saved id, moved on by the effects the
    // rebuilt weapons make.
    const int32_t afterALoad = m_restoredHost.m_world.GetFxManager()->GetNextFxId();
    m_pRestored->Clear();
    m_asserts.Clear();
    bool read = false;
    m_restoredHost.m_fnReadSave = [&](CActorSession& world)
    {
        m_restoredHost.m_world.GetFxManager()->SetNextFxId(4); // as if an effect had been made
        read = ReadWorld(world, saved);
    };
    // Init is called directly, because Restore would replace the callback that prepares the fx
    // manager just before the read.
    m_pRestored->Init(Scenario(), 1, false);
    EXPECT_TRUE(read);
    EXPECT_EQ(m_asserts.Count(), 1u);
    EXPECT_TRUE(
        m_asserts.Contains("At least one fx has already been created. You can't change the next fx id"));
    // Had the 4 been kept, the weapons' effects would have counted on from there and the number
    // would differ from that of the first load.
    EXPECT_EQ(m_restoredHost.m_world.GetFxManager()->GetNextFxId(), afterALoad)
        << "the saved id is still applied";
}

TEST_F(SessionSaveTest, ALongScenarioNameOrAPlayingCutSceneFailsTheSave)
{
    CDataSheet_Scenario longName;
    // The field has 48 bytes with the closing zero, so 48 letters are one too many and the 47
    // below are the longest name that can be saved.
    longName.SetName(std::string(48, 'n').c_str());
    m_pSession->Init(&longName, 0, false);
    EXPECT_TRUE(WriteWorld(World()).empty());
    EXPECT_TRUE(m_log.Contains("Save refused: the scenario name"));

    CDataSheet_Scenario fits;
    fits.SetName(std::string(47, 'n').c_str());
    // The first world must be cleared before the session is set up a second time with the other
    // scenario.
    World().Clear();
    m_pSession->Init(&fits, 0, false);
    const std::string bytes = WriteWorld(World());
    // The zero is searched for as well, so the name is found whole and properly ended in its
    // field.
    EXPECT_NE(bytes.find(std::string(47, 'n') + '\0'), std::string::npos);

    ASSERT_GE(World().StartCutSceneZone("Intro", "Play"), 0);
    // The log still holds the refusal of the long name. Clearing it makes sure the line found next
    // belongs to the cut scene.
    m_log.Clear();
    EXPECT_TRUE(WriteWorld(World()).empty());
    EXPECT_TRUE(m_log.Contains("the world is not saved while a cut scene plays"));
}
// A squad behind a pointer, as the world's squad bag holds it.
struct SOneSquadRoot
{
    CActorSquad* m_pSquad = nullptr;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pSquad); }
};

TEST_F(SessionSaveTest, AnEmptySquadWritesANullLeaderNoMembersNoPetAndZerosAfterItsNames)
{
    InitWorld();
    // The world owns this squad; the root merely points to it for the run.
    CActorSquad* squad = World().CreateSquad(1, 0);
    ASSERT_NE(squad, nullptr);
    squad->SetDefaultAction("SquadRaidGoSomewhereFarAway");
    squad->SetDefaultAction("SquadGuard"); // what the longer name left behind its end is not written
    SOneSquadRoot root{squad};
    const std::string bytes = WriteRoot(root);
    ASSERT_GT(bytes.size(), 122u);
    // A squad has no class id before its body, unlike a dungeon, so its fields begin right after
    // the eight-byte object id: status at 8, squad id at 12, generic id at 14.
    EXPECT_EQ(At<uint32_t>(bytes, 8), squad->GetStatus());
    EXPECT_EQ(At<int16_t>(bytes, 12), squad->GetSquadId());
    EXPECT_EQ(At<uint16_t>(bytes, 14), squad->GetGenericId());
    EXPECT_EQ(At<int8_t>(bytes, 16), 1);
    EXPECT_EQ(At<int64_t>(bytes, 17), 0) << "no leader";
    EXPECT_EQ(At<int32_t>(bytes, 29), 0) << "no members";
    EXPECT_EQ(At<int64_t>(bytes, 33), 0) << "and no buffer";
    EXPECT_EQ(bytes.substr(58, 64), std::string("SquadGuard") + std::string(54, '\0'));
    // The end: has pet 0 and no pet record, combo index -1, no combo skills, the room-use order.
    const size_t end = bytes.size();
    // Counted from the end: pet flag 1, combo index 4, count of combo skills 4 and 6 bytes for the
    // order make 15. This holds only while the squad has neither a pet nor combo skills, as their
    // records would lie in between.
    EXPECT_EQ(At<uint8_t>(bytes, end - 15), 0) << "no pet";
    EXPECT_EQ(At<int32_t>(bytes, end - 14), -1);
    EXPECT_EQ(At<uint32_t>(bytes, end - 10), 0u);

    ZorRenderer::IOSTreamExistingMemory in(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), false,
                                           true);
    ZorRenderer::SerializationManager manager;
    manager.SetOwner(&World());
    SOneSquadRoot read;
    ASSERT_TRUE(manager.SerializeRoot(read, &in));
    // Reading has made a new squad that belongs to nobody, so the pointer takes it over. The root
    // for writing it again only borrows it.
    std::unique_ptr<CActorSquad> again(read.m_pSquad);
    EXPECT_EQ(again->GetLeader(), 0);
    EXPECT_EQ(again->GetMemberIds().Count(), 0);
    EXPECT_EQ(again->GetPet(), nullptr);
    EXPECT_STREQ(again->GetDefaultAction(), "SquadGuard");
    SOneSquadRoot rewrite{again.get()};
    EXPECT_EQ(WriteRoot(rewrite), bytes);
}

TEST_F(SessionSaveTest, SquadsComeBackWithTheirUnitsCooldownsBoundToTheirSkillsAndPets)
{
    Populate(1);
    CDataSheet_Skill* heal = GetSheet<CDataSheet_Skill>(&m_manager, "Heal.skill");
    ASSERT_NE(heal, nullptr);
    // Changes the loaded sheet itself. Both hosts share it, so the restored squad finds the same
    // trigger and cooldown under the name.
    heal->Trigger = ESkillTrigger::Cast;
    heal->Cooldown = 5;
    heal->OnSelf = true;
    CActorSquad* cooling = World().GetSquad(2);
    ASSERT_NE(cooling, nullptr);
    ASSERT_GT(cooling->GetMemberIds().Count(), 0);
    cooling->ReplaceSkill(heal, CActorSquad::SquadSkill);
    // Casting is what starts the cooldown, so it must come after the skill is in its place and
    // before the updates.
    cooling->ApplyTriggeredSkills(ESkillTrigger::Cast);
    ASSERT_EQ(cooling->GetCooldownCount(), 1);
    // Three updates of 50 run 0.15 of the cooldown of 5, so it is well under way but still open
    // when the world is saved.
    for (int i = 0; i < 3; ++i)
        cooling->UpdateCooldowns(50.0f);
    // One squad with a pet and two without, so the loop below sees both forms of the record.
    World().GetSquad(1)->SetPet("Bat.squadpet");
    // A name found nowhere else in the body, so that the test can search for its place in the
    // bytes later.
    cooling->SetDefaultAction("SquadDefaultOfTheTest");
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(Restore(saved));
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);

    for (int16_t id = 0; id < 3; ++id)
    {
        const CActorSquad* was = World().GetSquad(id);
        const CActorSquad* is = m_pRestored->GetSquad(id);
        ASSERT_TRUE(was && is) << id;
        EXPECT_EQ(is->GetLeader(), was->GetLeader()) << id;
        // The leader is saved as an id. The pointer has to be looked up again and must give the
        // restored world's unit, not the one of the saving world.
        EXPECT_EQ(is->GetLeaderCharacter(), m_pRestored->GetCharacterById(was->GetLeader())) << id;
        ASSERT_EQ(is->GetMemberIds().Count(), was->GetMemberIds().Count()) << id;
        for (int32_t m = 0; m < was->GetMemberIds().Count(); ++m)
            EXPECT_EQ(is->GetMemberIds()[m], was->GetMemberIds()[m]) << id;
        EXPECT_EQ(is->GetMemberXP().Count(), was->GetMemberXP().Count()) << id;
        EXPECT_EQ(is->GetFormationSlotCount(), was->GetFormationSlotCount()) << id;
        EXPECT_EQ(is->GetPet() != nullptr, was->GetPet() != nullptr) << id;
    }
    const CActorSquad* restored = m_pRestored->GetSquad(2);
    ASSERT_EQ(restored->GetCooldownCount(), 1);
    ASSERT_NE(restored->GetSkill(CActorSquad::SquadSkill), nullptr);
    EXPECT_EQ(restored->GetSkill(CActorSquad::SquadSkill)->GetSheet(), heal);
    EXPECT_TRUE(restored->GetSkill(CActorSquad::SquadSkill)->IsCoolingDown())
        << "its cooldown entry binds it";
    EXPECT_EQ(restored->GetSkill(CActorSquad::SquadSkill)->GetFxId(), 0);

    // The cooldown's second word is the instance's index: 0 the squad skill. Another index drops
    // the entry and leaves the skill free.
    float elapsed = 0.0f;
    // Repeats the squad's own sum, three float additions of 50 * 0.001. A literal 0.15f could
    // differ in the last bit, and the search for the raw bytes would then miss the entry.
    for (int i = 0; i < 3; ++i)
        elapsed += static_cast<float>(50.0f * 0.001);
    // Two members of four bytes have no padding, so the struct can serve as an eight-byte search
    // pattern: the elapsed time, then the index 0.
    const struct
    {
        float seconds;
        int32_t index;
    } entry{elapsed, 0};
    std::string bytes = saved;
    const size_t at = FindBytes(bytes, &entry, sizeof(entry));
    ASSERT_NE(at, std::string::npos);
    // The index is the second word, four bytes on. No skill of the squad has number 7, so the
    // entry finds nothing to bind to.
    Put<int32_t>(bytes, at + 4, 7);
    m_pRestored->Clear();
    ASSERT_TRUE(Restore(bytes));
    EXPECT_EQ(m_pRestored->GetSquad(2)->GetCooldownCount(), 0);
    EXPECT_FALSE(m_pRestored->GetSquad(2)->GetSkill(CActorSquad::SquadSkill)->IsCoolingDown());

    // An unknown squad-skill name, a default action without its end: refused, nothing kept.
    const size_t name = saved.rfind("Heal.skill"); // the squads follow the units
    ASSERT_NE(name, std::string::npos);
    const size_t action = saved.find("SquadDefaultOfTheTest");
    ASSERT_NE(action, std::string::npos);
    const struct
    {
        const char* what;
        size_t at;
        std::string with;
    } damaged[] = {
        {"an unknown skill", name, "Hexl"},
        {"a default action without its end", action, std::string(64, 'A')},
    };
    for (const auto& c : damaged)
    {
        bytes = saved;
        // As many bytes are replaced as are put in, so all later offsets stay right. Hexl over the
        // first four letters makes Hexl.skill, and 64 letters fill the action's field to its last
        // byte.
        bytes.replace(c.at, c.with.size(), c.with);
        m_pRestored->Clear();
        m_log.Clear();
        EXPECT_FALSE(Restore(bytes)) << c.what;
        ExpectNothingKept(c.what);
    }
}

TEST_F(SessionSaveTest, ComboSkillsAreSavedByNameAndLookedUpAgain)
{
    Populate(0);
    CActorSquad* squad = World().CreateSquad(1, 20);
    ASSERT_NE(squad, nullptr);
    // Each unit gets a cell of its own, from 20 on. They belong to dungeon 1 like the squad they
    // join.
    int32_t cell = 20;
    for (const char* sheet : {"Imp.character", "Warrior.character", "Archer.character", "Avatar.character"})
    {
        CActorCharacter* unit = World().SpawnCharacter(1, cell++, sheet, 1, 0, 1);
        ASSERT_NE(unit, nullptr) << sheet;
        ASSERT_NE(squad->AddMember(*unit), CActorSquad::kJoinRefused) << sheet;
    }
    ASSERT_GE(squad->GetComboIndex(), 0) << "four sheets of a combo";
    ASSERT_GT(squad->GetComboSkills().Count(), 0);
    const CDataSheet_Skill* combo = squad->GetComboSkills()[0];
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    // The name in 48 bytes, zero after its end, right after the count of the squad's combo skills.
    const std::string field =
        std::string(combo->GetName()) + std::string(48 - std::strlen(combo->GetName()), '\0');
    // The last match is taken because the squads follow the units in the body, and a unit may
    // carry the same skill name.
    const size_t at = saved.rfind(field);
    ASSERT_NE(at, std::string::npos);
    // The count lies in the four bytes before the first name and the combo's index in the four
    // before that, which confirms that the match is the squad's own list.
    EXPECT_EQ(At<uint32_t>(saved, at - 4), uint32_t(squad->GetComboSkills().Count()));
    EXPECT_EQ(At<int32_t>(saved, at - 8), squad->GetComboIndex());

    ASSERT_TRUE(Restore(saved));
    const CActorSquad* restored = m_pRestored->GetSquad(squad->GetSquadId());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetComboIndex(), squad->GetComboIndex());
    ASSERT_EQ(restored->GetComboSkills().Count(), squad->GetComboSkills().Count());
    for (int32_t i = 0; i < squad->GetComboSkills().Count(); ++i)
        EXPECT_EQ(restored->GetComboSkills()[i], squad->GetComboSkills()[i]) << i;

    std::string unknown = saved;
    // Damages only the first letter: the field stays well formed and properly ended, so the
    // refusal comes from the lookup of the name.
    unknown[at] = '#';
    m_pRestored->Clear();
    m_log.Clear();
    EXPECT_FALSE(Restore(unknown));
    EXPECT_TRUE(m_log.Contains("Saved datasheet not found"));
    ExpectNothingKept("an unknown combo skill");
}

// Bad values a load mends and goes on past: each is logged, the rest of the save loads and
// saves again as it was.
TEST_F(SessionSaveTest, BadSavedValuesAreLoggedAndMendedAndTheRestLoadsAsSaved)
{
    Populate(2);
    // Puts the orders and values into the world that the damaged cases will alter. It must run
    // before the save, as the cases are cut from these bytes.
    ASSERT_TRUE(SessionTest::AddBadValueHolders(World()));
    const std::string saved = WriteWorld(World());
    ASSERT_FALSE(saved.empty());
    const std::vector<SessionTest::SBadSaveValue> cases = SessionTest::BadSaveValues(saved);
    // The number is fixed so that a case that goes missing from the helper is noticed; adding one
    // means changing it here.
    ASSERT_EQ(cases.size(), 8u);
    const CTransportRequest& transport = *World().GetPlayerDungeon(1)->GetTransportRequests()[0];
    for (const SessionTest::SBadSaveValue& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pRestored->Clear();
        m_log.Clear();
        ASSERT_TRUE(Restore(c.bytes));
        // Exactly one line: a mend must be reported, and a single bad value must not be reported
        // twice.
        EXPECT_EQ(m_log.CountContaining(c.message), 1u);
        EXPECT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
        const CActorPlayerDungeon* dungeon = m_pRestored->GetPlayerDungeon(1);
        ASSERT_NE(dungeon, nullptr);
        ASSERT_EQ(dungeon->GetTransportRequests().Count(), 1);
        const CTransportRequest& read = *dungeon->GetTransportRequests()[0];
        EXPECT_EQ(read.GetCell(), transport.GetCell()) << "the item lies where it lay";
        EXPECT_NE(read.GetBag(), nullptr);
        // Most of the check is done by mended, the bytes a save must give after the load. Where a
        // case leaves it empty, the comparison is made by hand below.
        if (!c.mended.empty())
        {
            EXPECT_EQ(WriteWorld(*m_pRestored), c.mended) << "nothing else changed";
            continue;
        }
        const Common::TArray<CCraft*>& orders = dungeon->GetCrafter()->GetCrafts();
        // This bad value costs one craft order. Of the three test orders at the end of the list
        // the middle one goes, so the last two entries are numbers 0 and 2.
        ASSERT_EQ(orders.Count(), World().GetPlayerDungeon(1)->GetCrafter()->GetCrafts().Count() - 1);
        EXPECT_EQ(orders[orders.Count() - 2]->m_iExtraA, SessionTest::kBadValueOrders[0]);
        EXPECT_EQ(orders[orders.Count() - 1]->m_iExtraA, SessionTest::kBadValueOrders[2]);
    }
    // The same bad values in a body cut short further on: the mends ran, the read is refused
    // whole and nothing of it stays.
    for (const SessionTest::SBadSaveValue& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pRestored->Clear();
        m_log.Clear();
        // Four bytes less cut off the generator's last word at the very end of the body, so all
        // the mends have already run when the read fails.
        EXPECT_FALSE(Restore(c.bytes.substr(0, c.bytes.size() - 4)));
        EXPECT_TRUE(m_log.Contains(c.message));
        ExpectNothingKept(c.name);
    }
    // A spell that cooled down a while ago keeps its cooldown below 0.
    m_pRestored->Clear();
    m_log.Clear();
    ASSERT_TRUE(Restore(saved));
    // A cooldown below 0 is a normal state of a spell that is ready again. It must load without a
    // mend and come out of the next save unchanged.
    EXPECT_FALSE(m_log.Contains("its saved cooldown"));
    EXPECT_LT(m_pRestored->GetPlayerDungeon(1)->GetSpells()->GetSpell(6)->m_fCooldown, 0.0f);
    EXPECT_EQ(WriteWorld(*m_pRestored), saved);
}
} // namespace
