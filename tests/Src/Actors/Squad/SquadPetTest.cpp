// Squad pets: made from their sheet with the squad's pet skill and the "slack_01" loop, walking
// after the leader cell by cell, placed at once in another dungeon, hidden while the squad
// travels, moved by hand as scenario pets, and saved inside their squad's record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Gfx/Object.h"
#include "Src/Session/WorldBytes.h"

using namespace Gnar;

namespace
{
// Fixture for the pet tests. SetUp puts one leader into a fresh squad and sets the Bat pet, so a
// test starts with a live pet on the leader's cell. Tests move the leader with Place, run
// World().Step, and then read the pet. Pet() asks the squad at each call, so it stays right after
// a test calls SetPet again.
class SquadPetTest : public SquadTest::CSquadTest
{
protected:
    void SetUp() override
    {
        StartSquads();
        m_pLeader = Spawn("Imp.character");
        ASSERT_NE(m_pLeader, nullptr);
        m_pSquad = World().CreateSquad(1, 0);
        ASSERT_NE(m_pSquad, nullptr);
        // The squad is empty, so its first member has to become the leader. This comes before
        // SetPet, because the pet takes its dungeon and cell from that leader.
        ASSERT_EQ(m_pSquad->AddMember(*m_pLeader), CActorSquad::kJoinedAsLeader);
        m_pSquad->SetPet("Bat.squadpet");
        ASSERT_NE(m_pSquad->GetPet(), nullptr);
    }
    CSquadPet& Pet() { return *m_pSquad->GetPet(); }
    // The point a pet is expected to stand on: the centre of the cell, with the height set to
    // zero. Both dungeon and cell must exist, as neither pointer is checked.
    Common::FixedVector3 Centre(int32_t dungeon, int32_t cell)
    {
        const CNavMap* grid = World().GetDungeonGrid(dungeon);
        Common::FixedVector3 centre = grid->GetCellPosition(*grid->GetCell(cell));
        centre.z = 0;
        return centre;
    }
    // Puts the leader on a cell of its dungeon.
    void Place(int32_t cell)
    {
        // Nothing is done to the pet here; it takes up the new cell in the next World().Step.
        m_pLeader->SetPosition(m_pGrid->GetCellPosition(*m_pGrid->GetCell(cell)), true);
    }

    CActorCharacter* m_pLeader = nullptr;
    CActorSquad* m_pSquad = nullptr;
};

TEST_F(SquadPetTest, APetStandsOnItsLeadersCellWithItsSkillAndItsSlack)
{
    const CSquadPet& pet = Pet();
    ASSERT_NE(pet.GetSheet(), nullptr);
    EXPECT_STREQ(pet.GetSheet()->GetName(), "Bat.squadpet");
    EXPECT_EQ(pet.GetSquad(), m_pSquad);
    EXPECT_EQ(pet.GetDungeon(), 1);
    EXPECT_EQ(pet.GetCellIndex(), m_iCell);
    EXPECT_EQ(pet.GetPosition(), Centre(1, m_iCell));
    ASSERT_NE(pet.GetObject(), nullptr);
    EXPECT_STREQ(pet.GetObject()->GetDesc().m_szModelFile, "models/pets/bat.mdl");
    EXPECT_STREQ(pet.GetObject()->GetDesc().m_szName, "undefined");
    EXPECT_EQ(pet.GetObject()->GetAnimationNames(), std::vector<std::string>{"fly"});
    ASSERT_NE(pet.GetAnimation(), nullptr);
    // The literal pins both the hash and its start value 0xFFFFFFFF. The id is written into saves,
    // so a change to either would make it differ from the stored one.
    const uint32_t slack = Common::Crc32String("slack_01", 0xFFFFFFFFu);
    EXPECT_EQ(slack, 0x8953B139u);
    EXPECT_EQ(pet.GetAnimation()->GetCurrent().m_uAnimationId, slack);
    // Masked, so that other flags may be set beside the loop flag.
    EXPECT_EQ(pet.GetAnimation()->GetCurrent().m_iFlags & SAnimPlayerState::kLoop, SAnimPlayerState::kLoop);
    const CCharacterSkill* skill = m_pSquad->GetSkill(CActorSquad::PetSkill);
    ASSERT_NE(skill, nullptr);
    EXPECT_STREQ(skill->GetSheet()->GetName(), "Haste.skill");
}

TEST_F(SquadPetTest, ASheetWithoutSkillClearsThePetSkillAndNoSheetMakesAnUnseenPet)
{
    auto* bat = GetSheet<CDataSheet_SquadPet>(&m_manager, "Bat.squadpet");
    // The edit is made in the sheet itself, and SetPet then reads it again. The skill left by
    // SetUp has to be cleared, not kept.
    bat->Skill.Base() = nullptr;
    m_pSquad->SetPet("Bat.squadpet");
    EXPECT_EQ(m_pSquad->GetSkill(CActorSquad::PetSkill), nullptr);
    ASSERT_NE(m_pSquad->GetPet(), nullptr);

    // An unknown name still gives the squad a pet, one without a render object. The failure shows
    // as an assert message and a log line.
    m_pSquad->SetPet("Nothing.squadpet");
    ASSERT_NE(m_pSquad->GetPet(), nullptr);
    EXPECT_EQ(Pet().GetObject(), nullptr);
    ASSERT_FALSE(m_asserts.Messages().empty());
    EXPECT_EQ(m_asserts.Messages().back(), "Trying to create a pet that does not exist!");
    EXPECT_TRUE(m_log.Contains("pet Nothing.squadpet does not exist"));
    // It still follows its leader's cells.
    const int32_t next = m_iCell + 1;
    Place(next);
    World().Step(50.0f);
    EXPECT_EQ(Pet().GetCellIndex(), next);
}

TEST_F(SquadPetTest, APetWalksFromItsStoredPositionToEachNewCellOfItsLeader)
{
    const Common::FixedVector3 start = Pet().GetPosition();
    World().Step(50.0f);
    // A step by itself starts no move; it takes a change of the leader's cell.
    EXPECT_EQ(Pet().GetMove(), nullptr) << "a leader standing still moves nothing";
    const int32_t next = m_iCell + 1;
    Place(next);
    ASSERT_EQ(m_pLeader->GetCurrentCellIndex(), next);
    World().Step(50.0f);
    EXPECT_EQ(Pet().GetCellIndex(), next);
    ASSERT_NE(Pet().GetMove(), nullptr);
    const CPropMove<Gfx::CObject>& move = *Pet().GetMove();
    EXPECT_EQ(move.GetTarget(), Centre(1, next));
    // The walk uses the leader's speed, so the pet keeps pace with it.
    EXPECT_EQ(move.GetSpeed(), m_pLeader->GetSpeed());
    EXPECT_TRUE(move.IsOriented());
    EXPECT_EQ(move.GetObject(), Pet().GetObject());
    // The cell index has already changed to the new cell, while the stored position is still the
    // one from before the walk.
    EXPECT_EQ(Pet().GetPosition(), start) << "moves do not change the stored position";
    // The move runs in the steps until it arrives, and is then dropped.
    for (int i = 0; i < 200 && Pet().GetMove(); ++i)
        World().Step(50.0f);
    EXPECT_EQ(Pet().GetMove(), nullptr);
    // The frames carry the object toward the target.
    Place(next + 1);
    World().Step(50.0f);
    // A frame far longer than the walk of one cell, so a single Update must bring the object
    // exactly onto the target and not past it.
    const float frame = 100000.0f;
    World().Update(&frame);
    EXPECT_EQ(Pet().GetObject()->GetLink().GetPosition(), Centre(1, next + 1));
}

TEST_F(SquadPetTest, ADungeonChangePlacesThePetAtOnceAndTravelHidesIt)
{
    // The pet is given a running move and a hidden object first. The dungeon change then has to
    // drop the one and undo the other.
    Place(m_iCell + 1);
    World().Step(50.0f);
    ASSERT_NE(Pet().GetMove(), nullptr);
    Pet().GetObject()->GetLink().SetHidden(true);
    m_pLeader->ChangeDungeon(2);
    ASSERT_EQ(m_pLeader->GetCurrentDungeon(), 2);
    // Read after the change, so this is a cell of dungeon 2's grid.
    const int32_t there = m_pLeader->GetCurrentCellIndex();
    World().Step(50.0f);
    EXPECT_EQ(Pet().GetDungeon(), 2);
    EXPECT_EQ(Pet().GetCellIndex(), there);
    EXPECT_EQ(Pet().GetMove(), nullptr);
    EXPECT_EQ(Pet().GetPosition(), Centre(2, there));
    EXPECT_EQ(Pet().GetObject()->GetLink().GetPosition(), Centre(2, there));
    EXPECT_EQ(Pet().GetObject()->GetOctreeIndex(), World().GetDungeon(2)->GetOctreeIndex());
    EXPECT_FALSE(Pet().GetObject()->GetLink().IsHidden());

    for (const uint32_t travel :
         {uint32_t(ESquadStatus::GoingWorldMap), uint32_t(ESquadStatus::ReturningWorldMap)})
    {
        // The travel bit is added to the status and later masked out again, so the other bits
        // survive and each travel state is tried alone.
        m_pSquad->SetStatus(m_pSquad->GetStatus() | travel);
        for (int i = 0; i < 3; ++i)
        {
            // Shown again before each step; otherwise the first hiding would satisfy all three
            // checks.
            Pet().GetObject()->GetLink().SetHidden(false);
            World().Step(50.0f);
            EXPECT_TRUE(Pet().GetObject()->GetLink().IsHidden()) << "hidden at every step";
        }
        m_pSquad->SetStatus(m_pSquad->GetStatus() & ~travel);
    }
}

TEST_F(SquadPetTest, APetSavedInItsSquadComesBackOnTheLeaderAndSavesAlike)
{
    Place(m_iCell + 1);
    World().Step(50.0f);
    const std::string saved = SessionTest::SavedWorldBytes(World());
    ASSERT_FALSE(saved.empty());
    // The animation field: 68 bytes whose four pointer words are zeros, right before the
    // position (3 x int64) of the pet record.
    const Common::FixedVector3 position = Pet().GetPosition();
    // The record is found by the raw bytes of its position: three int64 values, 24 bytes.
    const std::string tail(reinterpret_cast<const char*>(&position), 24);
    const size_t at = saved.find(tail);
    ASSERT_NE(at, std::string::npos);
    // The offsets are unsigned, so this guard keeps the subtraction of 68 from wrapping.
    ASSERT_GE(at, 68u + 12u);
    const size_t field = at - 68;
    // Addresses differ from run to run, so zeros in their place keep equal worlds saving equal
    // bytes. The last word, at 64, ends the 68-byte field.
    for (const size_t word : {size_t(0), size_t(28), size_t(56), size_t(64)})
        EXPECT_EQ(saved.compare(field + word, 4, std::string(4, '\0')), 0) << "pointer word at " << word;
    uint32_t slack = 0;
    // The animation id follows the first pointer word. It is copied out because the offset in the
    // string need not be aligned.
    std::memcpy(&slack, saved.data() + field + 4, 4);
    EXPECT_EQ(slack, Common::Crc32String("slack_01", 0xFFFFFFFFu));
}

TEST_F(SquadPetTest, ScenarioPetsFollowTheirHolderAndTeleportByHand)
{
    const auto* bat = GetSheet<CDataSheet_SquadPet>(&m_manager, "Bat.squadpet");
    const uint16_t id = World().CreateScenarioPet(bat, 1, m_iCell + 2);
    // Id 0 means that no pet was made.
    ASSERT_NE(id, 0);
    CSquadPet& pet = *World().GetPet(id);
    EXPECT_EQ(pet.GetSquad(), nullptr);
    EXPECT_EQ(pet.GetPosition(), Centre(1, m_iCell + 2));
    ASSERT_NE(pet.GetObject(), nullptr);
    World().Step(50.0f);
    EXPECT_EQ(pet.GetCellIndex(), m_iCell + 2) << "no holder: it stays";
    // The holder is given by its actor id. The pet stands two cells away, so the next step has to
    // start a walk.
    World().AttachPet(id, m_pLeader->GetId());
    World().Step(50.0f);
    EXPECT_EQ(pet.GetCellIndex(), m_iCell);
    ASSERT_NE(pet.GetMove(), nullptr);
    World().DetachPet(id);
    // No step runs after this call, so the cell, the object's place and the dropped move are all
    // the work of TeleportPet itself.
    World().TeleportPet(id, 2, 5);
    EXPECT_EQ(pet.GetDungeon(), 2);
    EXPECT_EQ(pet.GetCellIndex(), 5);
    EXPECT_EQ(pet.GetMove(), nullptr);
    EXPECT_EQ(pet.GetObject()->GetLink().GetPosition(), Centre(2, 5));
    EXPECT_EQ(World().GetPetCell(id), World().GetDungeonGrid(2)->GetCell(5));
}

TEST(PropMoveTest, StartsFromItsPositionAndFacesItsWayInTheGroundPlane)
{
    Gfx::CObjectDesc desc;
    std::unique_ptr<Gfx::CObject> object = Gfx::CObject::Create(desc);
    // The object is 40 above the target's height, yet the direction expected below has no z part.
    object->GetLink().SetPosition(Common::FixedVector3::FromVector3({0.0f, 0.0f, 40.0f}));
    CPropMove<Gfx::CObject> move;
    EXPECT_TRUE(move.IsFinished()) << "a new move is finished";
    const Common::FixedVector3 to = Common::FixedVector3::FromVector3({0.0f, 200.0f, 0.0f});
    move.Start(100.0f, 2, 3, {}, to, true, object.get());
    EXPECT_FALSE(move.IsFinished());
    EXPECT_EQ(move.GetGroup(), 2);
    EXPECT_EQ(move.GetItem(), 3);
    EXPECT_EQ(move.GetDirection(), (Common::Vector3{0.0f, 1.0f, 0.0f}));
    // At speed 100, a step of 1000 ms covers 100 of the 200 units; the second one arrives and
    // returns true.
    EXPECT_FALSE(move.Step(1000.0f));
    EXPECT_TRUE(move.Step(1000.0f));
    EXPECT_EQ(move.GetPosition(), to);
    // One frame of 250 ms turns it all the way: facing +y is yaw pi.
    move.Update(250.0f);
    // Yaw pi and yaw -pi are the same heading, so the sign is dropped.
    EXPECT_NEAR(std::fabs(YawOf(object->GetLink().GetRotation())), 3.14159265f, 1e-5f);
}
} // namespace
