// Traps on the sample level: creation and placement (rotation, corner, visibility, looks,
// camera cells), setting off (activation, trigger cells, re-arm, target rules, dead units, the
// script run), the use-up with its Material refund, and the saved record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Math/Quaternion.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Support/EconomyStock.h"
#include "TrapFixture.h"

using namespace Gnar;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// A turn about +z, given in degrees like the traps' own angles: 90 becomes pi / 2.
Common::Quaternion Yaw(float degrees)
{
    return Common::Quaternion::FromAxisAngle(degrees * kPi / 180.0f, {0.0f, 0.0f, 1.0f});
}

void ExpectNear(const Common::Vector3& a, const Common::Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 0.01f) << what;
    EXPECT_NEAR(a.y, b.y, 0.01f) << what;
    EXPECT_NEAR(a.z, b.z, 0.01f) << what;
}

// The render objects of an element's tiles.
std::vector<Gfx::CObject*> TileObjects(const CLevelNodeElement& node)
{
    // Children that are not tiles are skipped, and the order of the children is kept. The wall
    // trap test relies on that order when it takes the last entry.
    std::vector<Gfx::CObject*> objects;
    for (const CLevelNode* child : node.GetChildren())
        if (const auto* tile = dynamic_cast<const CLevelNodeTile*>(child))
            objects.push_back(tile->GetObject());
    return objects;
}

// Shortcuts over the trap fixture. Make creates a trap but does not activate it, so each test
// picks the moment when its cells, skills and coroutine come into being.
class ActorTrapTest : public TrapTest::CTrapTest
{
protected:
    CActorTrap* Make(const char* sheet, int32_t cell, int32_t angle = 0, int8_t dungeon = 1, int8_t owner = 1)
    {
        // An EXPECT, because the ASSERT macros of GoogleTest return without a value and do not fit
        // a function that returns a pointer.
        CActorTrap* trap = World().CreateTrap(dungeon, owner, sheet, cell, angle);
        EXPECT_NE(trap, nullptr) << sheet;
        return trap;
    }
    // Gives the sheet itself, not a copy, so an edit reaches the traps that use it and has to be
    // put back. The callers pass the full name, with its suffix.
    CDataSheet_Trap& Sheet(const char* name) { return *GetSheet<CDataSheet_Trap>(&m_manager, name); }
    CDungeonEconomy& Economy(int8_t dungeon = 1) { return World().GetPlayerDungeon(dungeon)->GetEconomy(); }
};
} // namespace

TEST_F(ActorTrapTest, CreationFindsTheSheetAndListsTheTrapWithItsOwner)
{
    // The trap stands in dungeon 2 but belongs to player 1, so dungeon 1 has to list it. The angle
    // wraps at a full turn: 370 becomes 10.
    CActorTrap* trap = Make("spikes", Index(10, 10), 370, 2, 1);
    EXPECT_STREQ(trap->GetSheetName(), "spikes.trap");
    EXPECT_EQ(trap->GetSheet(), &Sheet("spikes.trap"));
    EXPECT_EQ(trap->GetAngle(), 10);
    EXPECT_EQ(trap->GetDungeon(), 2);
    EXPECT_EQ(trap->GetOwner(), 1);
    EXPECT_EQ(World().GetDungeon(1)->GetTrapIds().Count(), 1);
    EXPECT_EQ(World().GetDungeon(2)->GetTrapIds().Count(), 0);
    // Creation leaves the trap idle: skills, coroutine and trigger cells are filled in by
    // Activate.
    EXPECT_FALSE(trap->IsActivated());
    EXPECT_FALSE(trap->IsActive());
    EXPECT_TRUE(trap->GetSkills().IsEmpty());
    EXPECT_EQ(trap->GetCoroutine(), nullptr);
    EXPECT_TRUE(trap->GetTriggerCells().IsEmpty());
    // A name with its suffix is taken as it is.
    EXPECT_STREQ(Make("snare.trap", Index(12, 10))->GetSheetName(), "snare.trap");

    // An unknown sheet: no trap, no id drawn, a log line.
    const uint16_t counter = World().GetGenericIdCounter();
    EXPECT_EQ(World().CreateTrap(1, 1, "nosuch", Index(10, 10), 0), nullptr);
    EXPECT_EQ(World().GetGenericIdCounter(), counter);
    EXPECT_TRUE(m_log.Contains("No trap sheet nosuch.trap: no trap made"));
    EXPECT_EQ(World().GetTraps().Count(), 2);

    // A sheet without an element prefab: a trap without node or cells, which nothing sets off.
    CActorTrap* bare = Make("waypoint", Index(14, 10));
    EXPECT_EQ(bare->GetLevelNode(), nullptr);
    // Without a node there are no points to take cells from, so Activate has to cope and leave the
    // list empty. The trap still counts with its owner, as the third after spikes and snare.
    bare->Activate();
    EXPECT_TRUE(bare->GetTriggerCells().IsEmpty());
    EXPECT_EQ(World().GetDungeon(1)->GetTrapIds().Count(), 3);

    World().DestroyTrap(trap->GetId());
    EXPECT_EQ(World().GetDungeon(1)->GetTrapIds().Count(), 2);
}

// A notice takes a trap with limited uses that player 1 owns in dungeon 1. The other rows each
// break at least one of these conditions.
TEST_F(ActorTrapTest, ALimitedTrapOfTheLocalPlayerIsAnnounced)
{
    struct SCase
    {
        const char* sheet;
        int8_t dungeon;
        int8_t owner;
        bool announced;
    };
    const SCase cases[] = {
        {"snare", 1, 1, true},
        {"spikes", 1, 1, false}, // unlimited
        {"snare", 2, 1, false},  // in another dungeon
        {"snare", 2, 2, false},  // another player's
    };
    for (const SCase& c : cases)
    {
        // Cleared for each case, so the count below is of this trap's notices alone.
        m_host.m_kNotices.clear();
        const CActorTrap* trap = Make(c.sheet, Index(10, 10, c.dungeon), 0, c.dungeon, c.owner);
        if (!c.announced)
        {
            EXPECT_TRUE(m_host.m_kNotices.empty()) << c.sheet << int(c.dungeon) << int(c.owner);
            continue;
        }
        ASSERT_EQ(m_host.m_kNotices.size(), 1u);
        EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticeLimitedTrapCreated);
        EXPECT_EQ(m_host.m_kNotices[0].m_iValue, 1);
        // The notice carries the id as a signed 16-bit value, so the unsigned trap id is cast the
        // same way.
        EXPECT_EQ(m_host.m_kNotices[0].m_iId, int16_t(trap->GetId()));
    }
}

TEST_F(ActorTrapTest, PlacementTurnsTheElementWithTheTrapAndTheGround)
{
    CNavMap& grid = Grid(1);
    const Common::Vector3 origin = grid.GetOrigin();
    // The ground is turned before the trap is made, since placement reads the grid's rotation. 90
    // and 270 add up to a full turn, so a placement that used just one of them would end up at
    // another corner.
    grid.SetTransform(Yaw(270.0f), origin);
    const int32_t cell = Index(10, 10);
    const CActorTrap* trap = Make("spikes", cell, 90);
    ASSERT_NE(trap->GetLevelNode(), nullptr);
    const Common::Quaternion expected = Yaw(90.0f).Multiply(Yaw(270.0f));
    const Common::Quaternion& rotation = trap->GetLevelNode()->GetRotation();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1. It matters here: a full turn comes out as the negative of no
    // turn.
    EXPECT_NEAR(std::fabs(rotation.x * expected.x + rotation.y * expected.y + rotation.z * expected.z +
                          rotation.w * expected.w),
                1.0f, 1e-4f);
    const Common::Vector3 centre = grid.GetCellPosition(grid.GetCells()[cell]).ToVector3();
    // The element's origin is a corner, half a cell back from the centre on both axes. The offset
    // has to turn with the element, or the element would swing off its cell.
    ExpectNear(trap->GetLevelNode()->GetPosition(),
               centre.Plus(expected.RotateVector({-50.0f, -50.0f, 0.0f})), "the cell's corner, turned");
    // Its points turn with it: the trigger point over the centre stays over the trap's cell.
    const_cast<CActorTrap*>(trap)->Activate();
    ASSERT_EQ(trap->GetTriggerCells().Count(), 1);
    EXPECT_EQ(trap->GetTriggerCells()[0], cell);
}

// The leading number in the row notes is the sheet's visibility rule: 2 goes by the dungeon the
// trap stands in, 3 by its owner's team, and 0 shows it to everyone. The rows pair dungeon and
// owner so that mixing up the two gives a wrong answer.
TEST_F(ActorTrapTest, VisibilityHidesTrapsTheLocalPlayerMayNotSee)
{
    struct SCase
    {
        const char* sheet;
        int8_t dungeon;
        int8_t owner;
        bool visible;
    };
    const SCase cases[] = {
        {"spikes", 1, 1, true},     // 2: in the local dungeon
        {"spikes", 2, 2, false},    // 2: in another player's dungeon
        {"spikes", 2, 1, false},    // 2: the owner does not count
        {"flamewall", 2, 1, true},  // 3: the owner is of the local team
        {"flamewall", 1, 2, false}, // 3: another team's
        {"snare", 2, 2, true},      // 0: everyone
    };
    for (const SCase& c : cases)
    {
        const CActorTrap* trap = Make(c.sheet, Index(10, 10, c.dungeon), 0, c.dungeon, c.owner);
        ASSERT_NE(trap->GetLevelNode(), nullptr);
        // The int casts print the int8_t values as numbers; a stream would write them as
        // characters.
        EXPECT_EQ(trap->GetLevelNode()->IsVisible(), c.visible) << c.sheet << int(c.dungeon) << int(c.owner);
    }
}

TEST_F(ActorTrapTest, AWallTrapIsSeeThroughUntilActivated)
{
    CActorTrap* trap = Make("flamewall", Index(10, 10));
    ASSERT_NE(trap->GetLevelNode(), nullptr);
    const std::vector<Gfx::CObject*> objects = TileObjects(*trap->GetLevelNode());
    ASSERT_EQ(objects.size(), 2u);
    for (const Gfx::CObject* object : objects)
    {
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsTransparent());
        // Each object needs a material of its own, so that the opacity set for this trap does not
        // spread to objects sharing the material.
        EXPECT_TRUE(object->HasOwnMaterial());
        EXPECT_EQ(object->GetRenderStepBits("props_painter_fwd"), 2152u);
        ASSERT_NE(object->FindMaterialParameter("FORWARD_OPACITY"), nullptr);
        EXPECT_FLOAT_EQ(object->FindMaterialParameter("FORWARD_OPACITY")->m_value.x, 0.6f);
    }
    // The trap walks its children from the last one, while TileObjects goes from the first, so the
    // trap's first tile is the last in this list.
    EXPECT_EQ(trap->GetRenderObject(), objects.back()) << "the first tile, last child first";
    trap->Activate();
    for (const Gfx::CObject* object : objects)
    {
        EXPECT_FALSE(object->IsTransparent());
        EXPECT_EQ(object->GetRenderStepBits("props_painter_fwd"), 4u);
        // The opacity parameter keeps its 0.6 after activation. What makes the wall solid is the
        // cleared transparency and the other render step bits.
        EXPECT_FLOAT_EQ(object->FindMaterialParameter("FORWARD_OPACITY")->m_value.x, 0.6f);
    }
    // A ground trap keeps its looks.
    const CActorTrap* ground = Make("spikes", Index(12, 12));
    for (const Gfx::CObject* object : TileObjects(*ground->GetLevelNode()))
    {
        EXPECT_FALSE(object->IsTransparent());
        EXPECT_TRUE(object->GetRenderStepChanges().empty());
    }
}

TEST_F(ActorTrapTest, CameraCellsComeFromTheCameraPoint)
{
    const CActorTrap* spikes = Make("spikes", Index(10, 10));
    EXPECT_EQ(spikes->GetCameraCell(), Index(10, 10));
    // The target lies three cells away from the camera cell on the second axis.
    EXPECT_EQ(spikes->GetCameraTargetCell(), Index(10, 7));
    const CActorTrap* snare = Make("snare", Index(12, 10));
    // -1 stands for no camera cell.
    EXPECT_EQ(snare->GetCameraCell(), -1);
    EXPECT_EQ(snare->GetCameraTargetCell(), -1);
}

TEST_F(ActorTrapTest, ActivationRegistersCellsSkillsAndTheUseTrapEvent)
{
    CActorTrap* trap = Make("doublewall", Index(10, 10));
    // The trap already stands on this cell, but the cell does not list it before activation.
    EXPECT_TRUE(Grid().GetCells()[Index(10, 10)].HasNoTraps());
    // Drops whatever creation noted, so the exact comparison below covers the activation alone.
    m_host.m_kStats.clear();
    trap->Activate();
    EXPECT_TRUE(trap->IsActivated());
    EXPECT_TRUE(trap->IsActive());
    ASSERT_NE(trap->GetCoroutine(), nullptr);
    // The coroutine object exists from activation on, but it has no thread while no run has
    // started.
    EXPECT_EQ(trap->GetCoroutine()->GetThread(), nullptr);
    // The wall covers its own cell and one on either side. The comparison includes the order, from
    // the higher index down.
    const std::vector<int32_t> cells = {Index(11, 10), Index(10, 10), Index(9, 10)};
    EXPECT_EQ(std::vector<int32_t>(trap->GetTriggerCells().begin(), trap->GetTriggerCells().end()), cells);
    EXPECT_EQ(std::vector<int32_t>(trap->GetActionCells().begin(), trap->GetActionCells().end()), cells);
    for (const int32_t cell : cells)
    {
        const Common::TArray<CActorTrap*>* list = Grid().GetCells()[cell].GetTraps();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 1);
    }
    // The sheet is keyed by the CRC of its full name, suffix included. It is printed as a signed
    // number, so a hash above 0x7FFFFFFF appears negative.
    const std::string useTrap = std::to_string(EAchType::UseTrap) + ",1," +
                                std::to_string(int32_t(Common::Crc32String("doublewall.trap", 0xFFFFFFFFu))) +
                                ",0";
    EXPECT_EQ(m_host.m_kStats, (std::vector<std::string>{useTrap}));

    // A second activation only asserts: nothing registers twice.
    CLuaCoroutine* coroutine = trap->GetCoroutine();
    // The call has to stop at its assert: the same coroutine, still three cells, one entry in the
    // cell's list and one statistic. A second entry in the list would have the cell name the trap
    // twice.
    trap->Activate();
    EXPECT_TRUE(m_asserts.Contains("Trap already activated"));
    EXPECT_EQ(trap->GetCoroutine(), coroutine);
    EXPECT_EQ(trap->GetTriggerCells().Count(), 3);
    EXPECT_EQ(Grid().GetCells()[cells[0]].GetTraps()->Count(), 1);
    EXPECT_EQ(m_host.m_kStats.size(), 1u);

    // The skills of the sheet, one instance each.
    CActorTrap* snare = Make("snare", Index(14, 14));
    snare->Activate();
    ASSERT_EQ(snare->GetSkills().Count(), 1);
    EXPECT_STREQ(snare->GetSkills()[0]->GetSheet()->GetName(), "Bleed.skill");
}

TEST_F(ActorTrapTest, SettingOffFollowsTheEntriesIntoTriggerCells)
{
    CActorTrap* trap = Make("doublewall", Index(10, 10));
    CActorCharacter* imp = Spawn(1, 1, Index(5, 5));
    // Not activated: its cells are not registered, entering them does nothing.
    MoveTo(*imp, Index(10, 10));
    EXPECT_EQ(TakeTriggers(), 0);
    // A direct call is refused as well, with an assert, and counts as no trigger.
    trap->Trigger(*imp);
    EXPECT_TRUE(m_asserts.Contains("Trap must be activated"));
    EXPECT_EQ(TakeTriggers(), 0);

    trap->Activate();
    // The imp is already standing on a trigger cell. It has to leave first, because entering is
    // what sets the trap off, not being there.
    MoveTo(*imp, Index(5, 5));
    MoveTo(*imp, Index(9, 10));
    // TakeTriggers also resets its count, so each check covers the moves since the one before.
    EXPECT_EQ(TakeTriggers(), 1);
    EXPECT_TRUE(m_log.Contains("Character = " + std::to_string(imp->GetId()) + ", stepped on trap"));
    // The run is noted with the script's name, the trap's id and the id of the unit that set it
    // off.
    EXPECT_EQ(TakeRuns(),
              "TrapDoubleWall:" + std::to_string(trap->GetId()) + ":1:" + std::to_string(imp->GetId()));
    EXPECT_FLOAT_EQ(trap->GetRearmTimer(), 2.0f);
    // From one trigger cell of the trap to another: nothing more; leaving sets nothing off.
    MoveTo(*imp, Index(10, 10));
    MoveTo(*imp, Index(11, 10));
    MoveTo(*imp, Index(11, 11));
    EXPECT_EQ(TakeTriggers(), 0);
    // While re-arming, an entry does nothing.
    MoveTo(*imp, Index(11, 10));
    EXPECT_EQ(TakeTriggers(), 0);
    // The timer counts down in the world's steps; the run ends at the first.
    for (int i = 0; i < 41; ++i)
        World().Step(50.0f);
    EXPECT_LE(trap->GetRearmTimer(), 0.0f);
    EXPECT_EQ(TakeRuns(), "end:" + std::to_string(trap->GetId()));
    // Out and in again: the imp still stands on a trigger cell, and waiting there is no entry.
    MoveTo(*imp, Index(11, 11));
    MoveTo(*imp, Index(11, 10));
    EXPECT_EQ(TakeTriggers(), 1);
    // An inactive trap is not set off.
    for (int i = 0; i < 41; ++i)
        World().Step(50.0f);
    trap->SetActive(false);
    MoveTo(*imp, Index(11, 11));
    MoveTo(*imp, Index(11, 10));
    EXPECT_EQ(TakeTriggers(), 0);
}

TEST_F(ActorTrapTest, WithoutReArmTimeEveryEntrySetsTheTrapOff)
{
    // Set before the trap is made, as creation works out the number of uses: 2 from the sheet plus
    // 10 gives 12. With just 2, the trap would be spent after the second entry.
    Economy().SetCardModifier(TrapMoreUses, 10);
    CActorTrap* snare = Make("snare", Index(10, 10));
    EXPECT_EQ(snare->GetRemainingUses(), 12);
    snare->Activate();
    CActorCharacter* imp = Spawn(1, 1, Index(10, 11));
    // No world step runs in this loop, so no time passes. Any re-arm time would block the entries
    // after the first.
    for (int i = 0; i < 5; ++i)
    {
        MoveTo(*imp, Index(10, 10));
        MoveTo(*imp, Index(10, 11));
    }
    EXPECT_EQ(TakeTriggers(), 5);
    EXPECT_EQ(snare->GetRemainingUses(), 7);
}

TEST_F(ActorTrapTest, TargetRulesAndTheDeadDecideWhoCounts)
{
    struct SCase
    {
        const char* name;
        int32_t rule;
        int8_t parent;
        uint32_t status;
        bool counts;
    };
    // The trap's owner is player 1, and the third column is the unit's parent dungeon. Rule 2
    // takes units of the other side, rules 3 and 4 those of the owner's. The dead, dying, captive
    // and limbo rows use rule 0, which accepts anyone, so the status alone turns them away.
    const SCase cases[] = {
        {"rule 2, the owner's team", 2, 1, 0, false},
        {"rule 2, another team", 2, 2, 0, true},
        {"rule 3, the owner's unit", 3, 1, 0, true},
        {"rule 3, another dungeon's unit", 3, 2, 0, false},
        {"rule 4, the owner's team", 4, 1, 0, true},
        {"rule 4, another team", 4, 2, 0, false},
        {"rule 0, anyone", 0, 2, 0, true},
        {"dead", 0, 1, ECharacterStatus::Dead, false},
        {"dying", 0, 1, ECharacterStatus::Dying, false},
        {"prisoner", 0, 1, ECharacterStatus::Prisoner, false},
        {"limbo", 0, 1, ECharacterStatus::Limbo, false},
    };
    CDataSheet_Trap& sheet = Sheet("snare.trap");
    // The sheet is edited in place, so its rule is kept here and put back after the loop.
    const int32_t rule = sheet.Targets;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sheet.Targets = c.rule;
        CActorTrap* snare = Make("snare", Index(10, 10));
        snare->Activate();
        CActorCharacter* unit = Spawn(c.parent, 1, Index(10, 11));
        // The status is added to the flags the unit already has, and before the move, since the
        // entry is judged at the moment it happens.
        unit->SetStateFlags(unit->GetStatus() | c.status);
        MoveTo(*unit, Index(10, 10));
        EXPECT_EQ(TakeTriggers(), c.counts ? 1 : 0);
        EXPECT_EQ(snare->GetRemainingUses(), c.counts ? 1 : 2) << "a use is spent only by who counts";
        // Throws away the run noted by this case, so that it does not show up in the next.
        TakeRuns();
        // Each case uses the same two cells, so trap and unit have to be gone before the next one
        // starts.
        World().DestroyTrap(snare->GetId());
        World().MarkCharacterForDeletion(unit);
        World().Step(50.0f);
    }
    sheet.Targets = rule;
}

TEST_F(ActorTrapTest, SettingOffAppliesTheSkillsAndCountsTheLocalStatistic)
{
    CActorTrap* spikes = Make("spikes", Index(10, 10));
    spikes->Activate();
    CActorCharacter* hero = Spawn(2, 1, Index(10, 11));
    // Activation notes a statistic of its own, so the list is emptied before the unit steps in.
    m_host.m_kStats.clear();
    MoveTo(*hero, Index(10, 10));
    EXPECT_EQ(TakeTriggers(), 1);
    // The statistic of the ground traps set off, keyed by the sheet.
    const std::string statistic = std::to_string(EAchType::TriggerGrTrap) + ",1," +
                                  std::to_string(int32_t(Common::Crc32String("spikes.trap", 0xFFFFFFFFu))) +
                                  ",0";
    // Searched for rather than compared whole, since setting off may note other statistics too.
    EXPECT_NE(std::find(m_host.m_kStats.begin(), m_host.m_kStats.end(), statistic), m_host.m_kStats.end());
    // Not for another player's trap, nor while a save loads.
    CActorTrap* theirs = Make("spikes", Index(12, 10), 0, 1, 2);
    theirs->Activate();
    CActorCharacter* imp = Spawn(1, 1, Index(12, 11));
    m_host.m_kStats.clear();
    MoveTo(*imp, Index(12, 10));
    EXPECT_EQ(TakeTriggers(), 1);
    EXPECT_EQ(std::find(m_host.m_kStats.begin(), m_host.m_kStats.end(), statistic), m_host.m_kStats.end());
}

TEST_F(ActorTrapTest, ASpentTrapGoesOnceItsLastRunEndedAndPaysMaterialBack)
{
    struct SCase
    {
        const char* name;
        int32_t material;
        int32_t refund;
    };
    // One storehouse holds 400: the cap is 300.
    const SCase cases[] = {
        {"below the cap", 100, 50},
        {"up to the cap", 290, 10},
        {"above the cap: negative", 320, -20},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDungeonEconomy& economy = Economy();
        // AlterStorehouses takes a difference, not a total. Subtracting the current count gives
        // none, and adding 1 minus the count gives one, whatever the case before left behind.
        economy.AlterStorehouses(-economy.GetStorehouses());
        TestSupport::SetStock(economy, ItemMaterial, c.material);
        economy.AlterStorehouses(1 - economy.GetStorehouses());
        ASSERT_EQ(economy.GetStorehouses(), 1);
        ASSERT_EQ(economy.GetMaterial(), c.material);
        economy.SetCardModifier(TrapReturn, 50);
        // Material is counted among the stored goods as well, so both are noted and both have to
        // move by the same refund.
        const int32_t before = economy.GetMaterial();
        const int32_t goods = economy.GetStoredGoods();
        CActorTrap* snare = Make("snare", Index(10, 10));
        // The id is kept because the trap is destroyed in the step below; from then on the pointer
        // must not be used.
        const uint16_t id = snare->GetId();
        snare->Activate();
        CActorCharacter* imp = Spawn(2, 1, Index(10, 11));
        MoveTo(*imp, Index(10, 10));
        MoveTo(*imp, Index(10, 11));
        // The second entry spends the last of the sheet's two uses. Neither the trap nor the
        // Material changes yet, because that waits for the end of the run.
        MoveTo(*imp, Index(10, 10));
        EXPECT_EQ(TakeTriggers(), 2);
        EXPECT_EQ(snare->GetRemainingUses(), 0);
        // Spent, but its run still waits: it stays.
        EXPECT_EQ(economy.GetMaterial(), before);
        // This one step ends the run, removes the trap from the world, its owner's list and the
        // cell, and pays the refund.
        World().Step(50.0f);
        EXPECT_EQ(World().GetTrap(id), nullptr) << "the run ended: gone in the same step";
        EXPECT_EQ(World().GetDungeon(1)->GetTrapIds().Find(id), -1);
        EXPECT_EQ(economy.GetMaterial() - before, c.refund);
        EXPECT_EQ(economy.GetStoredGoods() - goods, c.refund);
        EXPECT_TRUE(Grid().GetCells()[Index(10, 10)].HasNoTraps());
        // Further steps would show a refund paid again on each of them.
        for (int i = 0; i < 3; ++i)
            World().Step(50.0f);
        EXPECT_EQ(economy.GetMaterial() - before, c.refund) << "paid once";
        World().MarkCharacterForDeletion(imp);
        World().Step(50.0f);
    }
}

TEST_F(ActorTrapTest, UnlimitedTrapsStayAndMoreUsesCountOnlyInPlayerDungeons)
{
    CActorTrap* spikes = Make("spikes", Index(10, 10));
    spikes->Activate();
    CActorCharacter* hero = Spawn(2, 1, Index(10, 11));
    for (int i = 0; i < 3; ++i)
    {
        MoveTo(*hero, Index(10, 10));
        MoveTo(*hero, Index(10, 11));
        // 80 steps of 50 ms give the trap 4 seconds to re-arm before the next entry.
        for (int step = 0; step < 80; ++step)
            World().Step(50.0f);
    }
    // Three entries equal the number of uses that a spikes trap reports below, so a trap that
    // counted them down would be spent by now.
    EXPECT_EQ(TakeTriggers(), 3);
    EXPECT_EQ(World().GetTrap(spikes->GetId()), spikes);

    Economy().SetCardModifier(TrapMoreUses, 3);
    // The sheet's 2 uses plus the modifier's 3.
    EXPECT_EQ(Make("snare", Index(12, 12))->GetRemainingUses(), 5);
    EXPECT_EQ(Make("spikes", Index(14, 12))->GetRemainingUses(), 3) << "no effect on an unlimited trap";
    // Dungeon 0 belongs to no player, so the count stays at the sheet's 2 although the owner has
    // the modifier.
    EXPECT_EQ(Make("snare", Index(4, 4, 0), 0, 0, 1)->GetRemainingUses(), 2) << "the central zone";
}

TEST_F(ActorTrapTest, DestructionLeavesTheCellsAndTheLevel)
{
    // The wall covers three cells and the snare stands on the middle one. That gives one cell with
    // two traps and one that the wall has to itself.
    CActorTrap* first = Make("doublewall", Index(10, 10));
    CActorTrap* second = Make("snare", Index(10, 10));
    first->Activate();
    second->Activate();
    CNavCell& shared = Grid().GetCells()[Index(10, 10)];
    CNavCell& own = Grid().GetCells()[Index(9, 10)];
    // The flags are set by hand on both cells, to see which of them the destruction clears.
    shared.m_uFlags |= TrapWall;
    own.m_uFlags |= TrapWall;
    ASSERT_EQ(shared.GetTraps()->Count(), 2);
    const int32_t children = World().GetDungeon(1)->GetLevelNode()->GetChildren().Count();
    World().DestroyTrap(first->GetId());
    World().Step(50.0f);
    EXPECT_EQ(shared.GetTraps()->Count(), 1);
    EXPECT_EQ((*shared.GetTraps())[0], second);
    // The flag belongs to the cell, not to one trap, so it goes when the last trap leaves the
    // cell's list.
    EXPECT_TRUE(shared.HasFlags(TrapWall)) << "another trap still lists the cell";
    EXPECT_TRUE(own.HasNoTraps());
    EXPECT_FALSE(own.HasFlags(TrapWall));
    EXPECT_LT(World().GetDungeon(1)->GetLevelNode()->GetChildren().Count(), children);
}

TEST_F(ActorTrapTest, AnActivatedTrapReadsBackWhole)
{
    CActorTrap* trap = Make("flamewall", Index(10, 10), 90);
    trap->Activate();
    CActorCharacter* hero = Spawn(2, 1, Index(11, 10));
    MoveTo(*hero, Index(10, 10));
    ASSERT_EQ(TakeTriggers(), 1);
    // One step moves the timer off its starting value, so the comparison below shows that the time
    // left is saved and not reset from the sheet.
    World().Step(50.0f);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(*trap);

    // Read into the same world while the first trap lives on. Both then appear in the cell's list,
    // which is why the restored one is searched for by its address.
    CActorTrap restored(World());
    ASSERT_TRUE(SerialTest::ReadBytes(restored, bytes));
    EXPECT_EQ(restored.GetId(), trap->GetId());
    EXPECT_EQ(restored.GetSheet(), trap->GetSheet());
    EXPECT_EQ(restored.GetAngle(), 90);
    EXPECT_EQ(restored.GetRemainingUses(), 4);
    EXPECT_FLOAT_EQ(restored.GetRearmTimer(), trap->GetRearmTimer());
    EXPECT_TRUE(restored.IsActivated());
    EXPECT_TRUE(restored.IsActive());
    EXPECT_EQ(std::vector<int32_t>(restored.GetTriggerCells().begin(), restored.GetTriggerCells().end()),
              std::vector<int32_t>(trap->GetTriggerCells().begin(), trap->GetTriggerCells().end()));
    EXPECT_EQ(std::vector<int32_t>(restored.GetActionCells().begin(), restored.GetActionCells().end()),
              std::vector<int32_t>(trap->GetActionCells().begin(), trap->GetActionCells().end()));
    EXPECT_NE(Grid().GetCells()[Index(10, 10)].GetTraps()->Find(&restored), -1);
    ASSERT_NE(restored.GetLevelNode(), nullptr);
    // The looks are not compared with the saved trap but with the value an activated wall has:
    // reading has to apply them again to the new element.
    for (const Gfx::CObject* object : TileObjects(*restored.GetLevelNode()))
        EXPECT_EQ(object->GetRenderStepBits("props_painter_fwd"), 4u) << "the activated looks";
    // Writing the copy again covers the fields that have no check of their own above.
    EXPECT_EQ(SerialTest::WriteBytes(restored), bytes) << "saves the same bytes";
}

TEST_F(ActorTrapTest, ADamagedRecordFailsTheRead)
{
    CActorTrap* trap = Make("snare", Index(10, 10));
    trap->Activate();
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(*trap);
    // Where the sheet name lies: after the skill's 48 bytes and the two flags.
    std::string text(bytes.begin(), bytes.end());
    const size_t name = text.find("snare.trap");
    ASSERT_NE(name, std::string::npos);
    const size_t skill = text.find("Bleed.skill");
    ASSERT_NE(skill, std::string::npos);
    // The number of skills lies in the four bytes before the first name, and one case overwrites
    // it. The guard keeps that unsigned offset from wrapping.
    ASSERT_GE(skill, 4u);
    const int32_t index = Index(10, 10);
    // The first place where the cell index appears as a raw 32-bit value.
    const size_t cell = text.find(std::string(reinterpret_cast<const char*>(&index), 4));
    ASSERT_NE(cell, std::string::npos);
    struct SCase
    {
        const char* name;
        std::function<void(SerialTest::Bytes&)> damage;
        // True if the read fails after the skills are already in the list. In the other cases the
        // failed read has to leave that list empty.
        bool skillsRead = false; // the damage lies past the trap's own record
    };
    const SCase cases[] = {
        {"unknown sheet", [&](SerialTest::Bytes& b) { b[name] = 'x'; }},
        {"sheet name without its terminator",
         [&](SerialTest::Bytes& b)
         {
             // Fills the whole field, so that no zero is left in it. The reader has to stop at the
             // field's size and not run on into the next data.
             for (size_t i = name; i < name + CActorTrap::kSheetNameSize; ++i)
                 b[i] = 'a';
         }},
        {"unknown skill", [&](SerialTest::Bytes& b) { b[skill] = 'x'; }},
        {"skill name without its terminator",
         [&](SerialTest::Bytes& b)
         {
             for (size_t i = skill; i < skill + CActorTrap::kSkillNameSize; ++i)
                 b[i] = 'a';
         }},
        {"more skills than the sheet lists",
         [&](SerialTest::Bytes& b)
         {
             // Two names where one was: the second is the first again.
             b[skill - 4] = 2;
             b.insert(b.begin() + long(skill + CActorTrap::kSkillNameSize), b.begin() + long(skill),
                      b.begin() + long(skill + CActorTrap::kSkillNameSize));
         }},
        {"a cell outside the grid", [&](SerialTest::Bytes& b) { b[cell + 3] = 0x7F; }},
        {"cut short", [&](SerialTest::Bytes& b) { b.resize(b.size() - 10); }, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, as the offsets above hold for the undamaged bytes.
        SerialTest::Bytes damaged = bytes;
        c.damage(damaged);
        auto restored = std::make_unique<CActorTrap>(World());
        EXPECT_FALSE(SerialTest::ReadBytes(*restored, damaged));
        EXPECT_EQ(restored->GetSkills().IsEmpty(), !c.skillsRead);
        // Destroyed before the cell is looked at. A trap whose read failed part of the way must
        // take itself off any cell it had joined, or the list would keep a pointer to a dead
        // object.
        restored.reset();
        EXPECT_EQ(Grid().GetCells()[Index(10, 10)].GetTraps()->Count(), 1) << "the live trap alone";
    }
    // The sheet name is zero after its terminator.
    for (size_t i = name + std::strlen("snare.trap"); i < name + CActorTrap::kSheetNameSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    for (size_t i = skill + std::strlen("Bleed.skill"); i < skill + CActorTrap::kSkillNameSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}
