// The game world's objects: generic ids shared by every kind and never reused while live,
// characters found by id after removals, deferred deletions, trap angles, the script notice
// registry, scenario pets and the cut-scene zones with the mega cut scene.
#include <gtest/gtest.h>

#include "Src/Actors/Camera/States/StateCameraFollow.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SessionTest::CSessionTest;

namespace
{
// Spawns units in dungeon 1 and looks up their place in the world's character array. Slot 0 of
// that array stays null, so the first unit spawned stands in slot 1.
class SessionObjectsTest : public CSessionTest
{
protected:
    CActorCharacter* Spawn(const char* sheet = "Imp.character", int32_t cell = 0)
    {
        return World().SpawnCharacter(1, cell, sheet, 1, 0, 0);
    }
    int32_t SlotOf(const CActorCharacter* character) const
    {
        // Find wants a pointer to a non-const unit; the cast only serves the comparison and
        // nothing is changed through it.
        return m_pSession->GetCharacters().Find(const_cast<CActorCharacter*>(character));
    }
};

TEST_F(SessionObjectsTest, EveryKindDrawsFromOneIdSequence)
{
    InitWorld();
    struct SCase
    {
        const char* kind;
        std::function<uint16_t()> create;
        uint16_t expected;
    };
    // The order of the rows matters: each creation waits until the loop calls it and takes the
    // next id of the shared counter, so the expected ids are simply the row positions, whatever
    // the kind.
    const std::vector<SCase> cases = {
        {"character", [&] { return Spawn()->GetId(); }, 1},
        {"character", [&] { return Spawn()->GetId(); }, 2},
        {"trap", [&] { return World().CreateTrap(1, 1, "spikes", 0, 0)->GetId(); }, 3},
        {"squad", [&] { return World().CreateSquad(1, 0)->GetGenericId(); }, 4},
        {"pet", [&] { return World().CreateScenarioPet(nullptr, 1, 5); }, 5},
        {"prop", [&] { return World().GetDungeon(2)->CreateProp("Crate", 5, 0)->GetId(); }, 6},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.create(), c.expected);
        EXPECT_EQ(World().GetGenericIdCounter(), c.expected);
    }
    // Ids start at 1, and 0 finds no unit.
    EXPECT_EQ(World().GetCharacterById(0), nullptr);
}

TEST_F(SessionObjectsTest, DestroyingSlotTwoOfFourRemapsTheLaterCharacters)
{
    InitWorld();
    CActorCharacter* spawned[4];
    for (CActorCharacter*& character : spawned)
        character = Spawn();
    // Four spawns fill slots 1 to 4, which puts the second unit in slot 2, in the middle of the
    // array.
    ASSERT_EQ(SlotOf(spawned[1]), 2);
    // The id is read now because the unit must not be touched once it is destroyed.
    const uint16_t removed = spawned[1]->GetId();

    World().DestroyCharacter(spawned[1]);

    EXPECT_EQ(World().GetCharacterById(removed), nullptr);
    const struct
    {
        // The units behind the gap move down by one, from slots 3 and 4 to 2 and 3, while the one
        // before it stays. Lookup by id has to follow the move, or it would answer a neighbour or
        // run past the end.
        CActorCharacter* character;
        int32_t slot;
    } expected[] = {{spawned[0], 1}, {spawned[2], 2}, {spawned[3], 3}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(World().GetCharacterById(e.character->GetId()), e.character);
        EXPECT_EQ(SlotOf(e.character), e.slot);
    }
    // The null slot counts too: it and the three units left make 4.
    EXPECT_EQ(World().GetCharacters().Count(), 4);
    EXPECT_EQ(World().GetCharacters()[0], nullptr);
    // The dungeon keeps its own id list for each kind, and the destroyed imp has to leave that one
    // as well.
    EXPECT_EQ(World().GetDungeon(1)->GetKindIds(2).Find(removed), -1);
    EXPECT_EQ(World().GetDungeon(1)->GetKindIds(2).Count(), 3);
}

TEST_F(SessionObjectsTest, CharacterMarkedTwiceIsHiddenAtOnceAndDestroyedOnceAtTheStepEnd)
{
    InitWorld();
    CActorCharacter* monster = Spawn("Warrior.character");
    CActorCharacter* other = Spawn();
    ASSERT_EQ(monster->GetKind(), ECharacterType::Monster);
    // Kept for the lookups after the step, when the pointer no longer leads to a live unit.
    const uint16_t id = monster->GetId();
    // Leaves just the notices that marking sends, so that the count of one below shows the second
    // mark sent none.
    m_host.m_kNotices.clear();

    World().MarkCharacterForDeletion(monster);
    World().MarkCharacterForDeletion(monster);

    EXPECT_TRUE(monster->GetRenderLink().IsHidden());
    EXPECT_TRUE(monster->IsMarkedForDeletion());
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeMonsterRemoved);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, id);
    // Marking hides the unit but does not remove it: it can be found by id until the step has run.
    EXPECT_EQ(World().GetCharacterById(id), monster);
    World().Step(50.0f);
    EXPECT_EQ(World().GetCharacterById(id), nullptr);
    EXPECT_EQ(World().GetCharacterById(other->GetId()), other);
    // What remains is the null slot and the imp.
    EXPECT_EQ(World().GetCharacters().Count(), 2);
    // Destroying the same unit a second time would look up an id already gone and raise this
    // assert.
    EXPECT_FALSE(m_asserts.Contains("character not found in map"));
}

TEST_F(SessionObjectsTest, SpawnOffsetIsOneToTwentyFiveUnitsOnXFromTheSharedGenerator)
{
    InitWorld();
    const CNavMap* grid = World().GetDungeon(1)->GetGrid();
    const Common::FixedVector3 centre = grid->CellToPosition(3, 0);
    // Both generators get the same seed and this one draws a single word range per spawn. Were a
    // spawn to draw anything more from the world's generator, the two would fall out of step and
    // later offsets would differ.
    Common::CRandom expected;
    expected.Seed(99);
    m_host.m_random.Seed(99);
    for (int i = 0; i < 8; ++i)
    {
        // Cell index 3 is column 3 of row 0, the cell whose centre was taken above.
        const CActorCharacter* character = Spawn("Imp.character", 3);
        // The upper bound comes first: the offset lies between 1 and 25, so a unit never stands
        // exactly on the cell's centre.
        const uint32_t offset = expected.Rand32Range(25, 1);
        const Common::FixedVector3 position = character->GetPosition();
        EXPECT_EQ(position.x - centre.x, Common::FixedVector3::FromWorld(static_cast<float>(offset)));
        EXPECT_EQ(position.y, centre.y);
        EXPECT_EQ(position.z, centre.z);
    }
    // Neither a cell index far beyond the grid (1048576) nor a dungeon that does not exist yields
    // a unit.
    EXPECT_EQ(World().SpawnCharacter(1, 1 << 20, "Imp.character", 1, 0, 0), nullptr);
    EXPECT_EQ(World().SpawnCharacter(9, 0, "Imp.character", 9, 0, 0), nullptr);
}

TEST_F(SessionObjectsTest, DestroyingAnUnknownTrapLogsTheSweepAtTheStepEnd)
{
    InitWorld();
    CActorTrap* trap = World().CreateTrap(1, 1, "spikes", 0, 0);
    const uint16_t id = trap->GetId();
    ASSERT_EQ(World().GetDungeon(1)->GetTrapIds().Count(), 1);
    // The destruction has two stages. The id leaves the dungeon's list at once, while the trap
    // itself can still be found until the step sweeps it away.
    World().DestroyTrap(id);
    World().DestroyTrap(4321);
    EXPECT_EQ(World().GetDungeon(1)->GetTrapIds().Count(), 0);
    EXPECT_EQ(World().GetTrap(id), trap);
    EXPECT_FALSE(m_log.Contains("removing zombTraps!"));

    World().Step(50.0f);

    EXPECT_EQ(World().GetTrap(id), nullptr);
    EXPECT_EQ(World().GetTraps().Count(), 0);
    size_t sweeps = 0;
    for (const std::string& line : m_log.Lines())
        sweeps += line == "removing zombTraps!";
    // One line is logged per call of DestroyTrap, so the unknown id 4321 gets its line just as the
    // real trap does.
    EXPECT_EQ(sweeps, 2u);
}

// The remainder by 360 truncates towards zero as in C++, so negative angles stay negative: -730 is
// -2 * 360 - 10 and gives -10, not 350.
TEST_F(SessionObjectsTest, TrapAngleKeepsTheRemainderWithTheAngleSign)
{
    InitWorld();
    const struct
    {
        int32_t angle;
        int32_t facing;
    } cases[] = {{370, 10}, {-10, -10}, {360, 0}, {-730, -10}, {45, 45}};
    for (const auto& c : cases)
        EXPECT_EQ(World().CreateTrap(1, 1, "spikes", 0, c.angle)->GetAngle(), c.facing) << c.angle;
}

TEST_F(SessionObjectsTest, PastTheLastIdTheCounterSkipsLiveIds)
{
    InitWorld();
    // These units hold ids 1 to 3.
    for (int i = 0; i < 3; ++i)
        Spawn();
    World().SetGenericIdCounter(CActorSession::kMaxGenericId);

    // The counter stands at its maximum, so the search starts over from 1, passes the three live
    // units and stops at 4. The assert reports the wrap, but the trap is still created.
    EXPECT_EQ(World().CreateTrap(1, 1, "spikes", 0, 0)->GetId(), 4);
    EXPECT_TRUE(m_asserts.Contains("GenericId Overflow"));
    EXPECT_EQ(World().GetGenericIdCounter(), 4);
    // Id 5 is taken by a squad of the restored range: the next object gets 6.
    World().SetGenericIdCounter(4);
    CActorSquad* squad = World().CreateSquad(1, 0);
    EXPECT_EQ(squad->GetGenericId(), 5);
    // Turned back to 3, the counter would offer 4 next, but the trap holds it and the squad holds
    // 5. Live ids are therefore skipped even where the counter has not wrapped.
    World().SetGenericIdCounter(3);
    EXPECT_EQ(World().CreateScenarioPet(nullptr, 1, 0), 6);
}

TEST_F(SessionObjectsTest, WithEveryIdLiveCreationIsRefusedAndLogged)
{
    InitWorld();
    // A few characters, then the cheapest kind, a scenario pet, holds every other id.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Spawn(), nullptr);
    // Stops one short of the maximum, which is left for the trap below. Comparing with id also
    // proves that the ids come without gaps.
    for (uint32_t id = 4; id < CActorSession::kMaxGenericId; ++id)
        ASSERT_EQ(World().CreateScenarioPet(nullptr, 1, 0), id);
    ASSERT_NE(World().CreateTrap(1, 1, "spikes", 0, 0), nullptr);
    EXPECT_EQ(World().GetGenericIdCounter(), CActorSession::kMaxGenericId);
    const int32_t characters = World().GetCharacters().Count();
    // Leaves the log to the four refusals that follow.
    m_log.Clear();

    // With ids 1 to the maximum all live, a search has nowhere to end and must give up. Three
    // kinds answer null and the pet answers 0, and neither the character array nor the counter
    // changes.
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(World().CreateSquad(1, 0), nullptr);
    EXPECT_EQ(World().CreateTrap(1, 1, "spikes", 0, 0), nullptr);
    EXPECT_EQ(World().CreateScenarioPet(nullptr, 1, 0), 0);
    EXPECT_EQ(m_log.CountContaining("No free generic id: the object is not created"), 4u);
    EXPECT_EQ(World().GetCharacters().Count(), characters);
    EXPECT_EQ(World().GetGenericIdCounter(), CActorSession::kMaxGenericId);
}

TEST_F(SessionObjectsTest, NoticeRegistryKeepsOneSubscriberPerCoroutine)
{
    InitWorld();
    World().RegisterNotice(5, 12);
    // The repeated pair raises the assert and is not added again, so three subscribers remain: 12,
    // 13 and 14.
    World().RegisterNotice(5, 12);
    World().RegisterNotice(5, 13);
    World().RegisterNotice(5, 14);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Notice already registered"});
    Common::TArray<int32_t> subscribers;
    World().GetNoticeSubscribers(5, subscribers);
    ASSERT_EQ(subscribers.Count(), 3);
    EXPECT_EQ(subscribers[0], 12);
    EXPECT_EQ(subscribers[2], 14);

    // Removal moves the last subscriber into the gap, turning 12, 13, 14 into 14, 13. Callers
    // cannot rely on the order of registration after an unregister.
    World().UnregisterNotice(5, 12);
    // Emptied before each query, so that the count speaks for that query alone.
    subscribers.RemoveAll();
    World().GetNoticeSubscribers(5, subscribers);
    ASSERT_EQ(subscribers.Count(), 2);
    EXPECT_EQ(subscribers[0], 14); // the last took the freed place
    EXPECT_EQ(subscribers[1], 13);
    subscribers.RemoveAll();
    World().GetNoticeSubscribers(6, subscribers);
    EXPECT_EQ(subscribers.Count(), 0);
}

TEST_F(SessionObjectsTest, ScenarioPetsTakeHoldersAndMoves)
{
    InitWorld();
    const uint16_t pet = World().CreateScenarioPet(nullptr, 1, 4);
    ASSERT_NE(pet, 0);
    EXPECT_EQ(World().GetPetCell(pet), World().GetDungeon(1)->GetGrid()->GetCell(4));
    World().AttachPet(pet, 30);
    EXPECT_FALSE(m_asserts.Contains("Pet already has an holder"));
    // Attaching to a pet that is already held asserts but still goes through: the new holder 31
    // replaces 30.
    World().AttachPet(pet, 31);
    EXPECT_TRUE(m_asserts.Contains("Pet already has an holder"));
    EXPECT_EQ(World().GetPet(pet)->GetHolder(), 31);
    World().DetachPet(pet);
    // A holder of 0 stands for none.
    EXPECT_EQ(World().GetPet(pet)->GetHolder(), 0);
    // A teleport may lead into another dungeon, and the cell is then looked up in that dungeon's
    // grid.
    World().TeleportPet(pet, 2, 7);
    EXPECT_EQ(World().GetPetCell(pet), World().GetDungeon(2)->GetGrid()->GetCell(7));
    EXPECT_EQ(World().GetPetCell(999), nullptr);
    World().AttachPet(999, 1); // no such pet: nothing
}

TEST_F(SessionObjectsTest, CutSceneZoneStartedTwiceByNameIsTheSameObjectAtTheNextIndex)
{
    InitWorld();
    const int32_t first = World().StartCutSceneZone("Crypt.dungeon", "CryptScene");
    CActorCutSceneZone* zone = World().GetActiveCutSceneZone();
    ASSERT_NE(zone, nullptr);
    // The sample world has dungeons 0 to 2, so the zone is appended at index 3.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(World().GetDungeon(3), zone);
    EXPECT_EQ(m_host.m_kVolumes, (std::vector<std::pair<int, float>>{{0, 0.5f}}));

    // The end of the scene and a step free index 3 and bring the volume back to 1, but the zone
    // object lives on for the next start under the same name.
    zone->EndCutScene();
    World().Step(50.0f);
    EXPECT_EQ(m_host.m_kVolumes.back(), (std::pair<int, float>{0, 1.0f}));
    // A raid zone takes index 3 meanwhile: the zone comes back at 4.
    EXPECT_EQ(World().CreateRaidZone(0, -1, -1), 3);
    const int32_t second = World().StartCutSceneZone("Crypt.dungeon", "Again");
    EXPECT_EQ(second, 4);
    // The pointer is the one from the first start; what changes is its index, now 4, and its
    // argument.
    EXPECT_EQ(World().GetActiveCutSceneZone(), zone);
    EXPECT_EQ(World().GetDungeon(4), zone);
    EXPECT_EQ(zone->GetIndex(), 4);
    EXPECT_EQ(zone->GetArgument(), "Again");
    EXPECT_EQ(m_host.m_kVolumes.back(), (std::pair<int, float>{0, 0.5f}));
    // Clearing deletes the kept zone once, although it also stands among the dungeons.
    World().Clear();
    EXPECT_EQ(World().GetDungeons().Count(), 0);
}

TEST_F(SessionObjectsTest, MegaCutSceneStartsAtTheEndOfTheNextStep)
{
    InitWorld();
    World().RequestMegaCutScene("Crypt.dungeon", std::string(127, 'x').c_str());
    World().RequestMegaCutScene("Crypt.dungeon", std::string(128, 'x').c_str());
    World().RequestMegaCutScene(nullptr, "CryptScene");
    EXPECT_TRUE(World().IsMegaCutScenePending());
    // Requests made before the step replace one another: the scene that starts below is this last
    // one.
    World().RequestMegaCutScene("Crypt.dungeon", "CryptScene");
    // A request adds no zone by itself; the world still has its three dungeons until the step.
    EXPECT_EQ(World().GetDungeons().Count(), 3);
    m_host.m_kNotices.clear();

    World().Step(50.0f);

    ASSERT_EQ(World().GetDungeons().Count(), 4);
    EXPECT_EQ(World().GetActiveCutSceneZone(), World().GetDungeon(3));
    EXPECT_FALSE(World().IsMegaCutScenePending());
    EXPECT_EQ(m_host.m_afSpeed[3], 1.0f) << "the world's speed factor stays: the scene runs in the steps";
    // The order of the two notices is checked as well: first the change of gameplay state, which
    // carries the zone's index 3 as its id, then the gameplay lock.
    ASSERT_EQ(m_host.m_kNotices.size(), 2u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeGotoGameplayState);
    EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 9);
    EXPECT_EQ(m_host.m_kNotices[0].m_iId, 3);
    EXPECT_EQ(m_host.m_kNotices[1].m_iNotice, NoticeGameplayLock);
    EXPECT_EQ(m_host.m_kNotices[1].m_iValue, 1);
    EXPECT_EQ(m_host.m_kNotices[1].m_iId, 0);
    EXPECT_TRUE(m_host.m_bCutScene);
    // The cast gives null if the camera is in some other state, so the assert below also checks
    // the kind of state.
    const auto* follow = dynamic_cast<CStateCameraFollow*>(m_host.m_camera.GetCurrentState());
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->GetDungeon(), 3);
    // The zone runs its script under its root (this host has no script host to run it).
    EXPECT_EQ(m_host.Names("CutSceneZone::Start"), std::vector<std::string>{"CutSceneZone::Start"});
    EXPECT_EQ(m_host.Names("Host::DungeonStarted"), std::vector<std::string>{"Host::DungeonStarted"});
    EXPECT_TRUE(m_log.Contains("Dungeon 3: no script host to run CryptScene"));
    EXPECT_TRUE(m_log.Contains("Starting Mega CutScene"));
    EXPECT_TRUE(m_log.Contains("All Text removed"));
    EXPECT_EQ(m_host.Names("Sound::"),
              (std::vector<std::string>{"Sound::StopCategory", "Sound::StopCategory"}));

    // While a mega cut scene plays, a further request asserts and leaves nothing pending for the
    // next step.
    World().RequestMegaCutScene("Crypt.dungeon", "CryptScene");
    EXPECT_TRUE(m_asserts.Contains("Mega cut scene already playing"));
    EXPECT_FALSE(World().IsMegaCutScenePending()) << "a second zone would take the playing one's place";
}
} // namespace
