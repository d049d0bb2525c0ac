// The spell book and the crafter of a player dungeon: cooldowns and casting, craft orders with
// their progress notices and package unlocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Session/SessionFixture.h"
#include "lauxlib.h"

using namespace Gnar;

namespace
{
class DungeonScriptStateTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
};

class DungeonSpellsTest : public DungeonScriptStateTest
{
protected:
    void SetUp() override
    {
        DungeonScriptStateTest::SetUp();
        m_sheet.ManaCost = 40;
        m_sheet.Cooldown = 0.12f;
        const char function[] = "CastFireball";
        m_sheet.CastFunction.Assign(function, sizeof(function) - 1);
        m_economy.SetCardModifier(SpellCostLess, 15);
        m_spells.Setup(m_pSession.get(), 1, &m_economy);
        Common::TArray<const CDataSheet_Spell*> book;
        book.Add(&m_sheet);
        m_spells.ApplyAppearanceSpells(book);
        m_pUnit = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
        ASSERT_NE(m_pUnit, nullptr);
        m_host.m_kScripts.clear();
    }

    CDataSheet_Spell m_sheet;
    CDungeonEconomy m_economy;
    CDungeonSpells m_spells;
    CActorCharacter* m_pUnit = nullptr;
};

TEST_F(DungeonSpellsTest, ACastStartsTheSpellsScriptAtItsCostLessTheCardsPercentThenCoolsDown)
{
    ASSERT_TRUE(m_spells.Cast(0, m_pUnit->GetId(), 7, -3));
    const std::string id = std::to_string(m_pUnit->GetId());
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:CastFireball(1," + id + ",34,7,-3)"});
    EXPECT_FALSE(m_spells.CanCast(0));
    EXPECT_FALSE(m_spells.Cast(0, m_pUnit->GetId(), 7, -3)) << "cooling down";
    m_spells.Step(50.0f);
    m_spells.Step(50.0f);
    EXPECT_FALSE(m_spells.CanCast(0)) << "0.02 s left";
    m_spells.Step(50.0f);
    EXPECT_TRUE(m_spells.CanCast(0));
    EXPECT_EQ(m_host.m_kScripts.size(), 1u);
}

TEST_F(DungeonSpellsTest, NoCastForAMissingSpellOrAGoneCharacter)
{
    EXPECT_FALSE(m_spells.Cast(1, m_pUnit->GetId(), 0, 0)) << "no second spell";
    EXPECT_FALSE(m_spells.Cast(-1, m_pUnit->GetId(), 0, 0));
    EXPECT_FALSE(m_spells.Cast(0, 0xFFF0, 0, 0)) << "no such character";
    for (uint32_t gone : {0x8u, 0x10u, 0x400000u, 0x800000u})
    {
        m_pUnit->SetStateFlags(gone);
        EXPECT_FALSE(m_spells.Cast(0, m_pUnit->GetId(), 0, 0)) << gone;
    }
    EXPECT_TRUE(m_host.m_kScripts.empty());
    EXPECT_TRUE(m_spells.CanCast(0));
    m_spells.Shutdown();
    EXPECT_FALSE(m_spells.CanCast(0));
}

TEST_F(DungeonSpellsTest, TheBookSavesItsCooldownsAndRefusesAnOversizedCount)
{
    ASSERT_TRUE(m_spells.Cast(0, m_pUnit->GetId(), 0, 0));
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(m_spells);
    ASSERT_EQ(bytes.size(), 1u + 4u + 4u);
    CDungeonSpells read;
    read.ApplyAppearanceSpells(
        [this]
        {
            Common::TArray<const CDataSheet_Spell*> book;
            book.Add(&m_sheet);
            return book;
        }());
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    EXPECT_EQ(read.GetDungeon(), 1);
    EXPECT_FLOAT_EQ(read.GetSpells()[0].m_fCooldown, m_sheet.Cooldown);

    SerialTest::Bytes oversized = SerialTest::Stream({{1, 1}, {CDungeonSpells::kMaxSpells + 1, 4}});
    CDungeonSpells refused;
    SerialTest::ReadBytes(refused, oversized);
    EXPECT_TRUE(m_asserts.Contains("spell count out of range"));
}

class CrafterTest : public DungeonScriptStateTest
{
protected:
    void SetUp() override
    {
        DungeonScriptStateTest::SetUp();
        m_crafter.Setup(m_pSession.get(), 1, 0);
    }
    CActorCrafter m_crafter;
};

TEST_F(CrafterTest, OrdersAreQueuedFoundByTheirKeyAndRemoved)
{
    EXPECT_TRUE(m_crafter.AddCraft(4, 0, CActorCrafter::kKindRoomBuild, 77, 12, 0, 0));
    EXPECT_TRUE(m_crafter.AddCraft(1, 2, 3, 78, 13, 5, 6));
    for (int32_t kind : {0, 10, -1})
        EXPECT_FALSE(m_crafter.AddCraft(1, 0, kind, 1, 14, 0, 0)) << kind;
    EXPECT_TRUE(m_asserts.Contains("switch not in case AddCraft"));
    ASSERT_EQ(m_crafter.GetOrders().Count(), 2);
    EXPECT_NE(m_crafter.GetOrders()[0].m_uId, m_crafter.GetOrders()[1].m_uId);
    ASSERT_NE(m_crafter.FindOrderByRequest(12), nullptr);
    EXPECT_EQ(m_crafter.FindOrderByRequest(12)->m_iRecipeId, 77);
    EXPECT_EQ(m_crafter.FindOrderByRequest(13), nullptr) << "only room builds are found by request";
    // A key names a room build by its request id, any order by the room working on it.
    EXPECT_EQ(m_crafter.FindOrderByKey(13), nullptr);
    ASSERT_NE(m_crafter.FindOrderByKey(2), nullptr);
    EXPECT_EQ(m_crafter.FindOrderByKey(2)->m_iRecipeId, 78);

    EXPECT_TRUE(m_crafter.RemoveCraft(2));
    EXPECT_FALSE(m_crafter.RemoveCraft(2));
    EXPECT_TRUE(m_asserts.Contains("Should not be here index to remove not in vecCrafts."));
    EXPECT_FALSE(m_crafter.CancelCraft(999));
    EXPECT_TRUE(m_crafter.CancelCraft(m_crafter.GetOrders()[0].m_uId));
    EXPECT_TRUE(m_crafter.GetOrders().IsEmpty());
}

TEST_F(CrafterTest, ARoomTakesOneOrderAtATimeAndTheNextWhenItIsFree)
{
    // Two weapon orders for one workshop: the first takes the room, the second waits.
    ASSERT_TRUE(m_crafter.AddCraft(11, 5, 4, 70, 1, 2, 3));
    ASSERT_TRUE(m_crafter.AddCraft(11, 5, 4, 71, 4, 5, 6));
    ASSERT_TRUE(m_crafter.AddCraft(11, 0, CActorCrafter::kKindRoomBuild, 72, 30, 0, 0));
    EXPECT_EQ(m_crafter.GetOrders()[0].m_uRoom, 5);
    EXPECT_EQ(m_crafter.GetOrders()[1].m_uRoom, 0);
    EXPECT_EQ(m_crafter.GetNextCraft(6, 12), nullptr) << "no order of another room type";
    EXPECT_TRUE(m_crafter.RemoveCraft(5));
    const CActorCrafter::SCraftOrder* next = m_crafter.GetNextCraft(5, 11);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_iRecipeId, 71);
    EXPECT_EQ(next->m_uRoom, 5);
    EXPECT_EQ(m_crafter.GetNextCraft(7, 11), nullptr) << "a room build is never handed to a room";
    EXPECT_TRUE(m_crafter.ReleaseCraft(5));
    EXPECT_EQ(m_crafter.GetOrders()[0].m_uRoom, 0);
    EXPECT_FALSE(m_crafter.ReleaseCraft(99));
    std::vector<int> notices;
    for (const auto& notice : m_host.m_kNotices)
        notices.push_back(notice.m_iNotice);
    EXPECT_EQ(notices, (std::vector<int>{27, 27, 27, 30, 29}));
}

TEST_F(CrafterTest, TheTimerMarksTheRoomBuildAndTellsOnlyTheLocalPlayer)
{
    ASSERT_TRUE(m_crafter.AddCraft(4, 0, CActorCrafter::kKindRoomBuild, 77, 12, 0, 0));
    const int16_t id = static_cast<int16_t>(m_crafter.GetOrders()[0].m_uId);
    m_crafter.SendCraftTimer(12, 30, true);
    EXPECT_TRUE(m_crafter.FindOrderByRequest(12)->m_bInProgress);
    EXPECT_EQ(m_crafter.FindOrderByRequest(12)->m_aiExtra[1], 1);
    m_crafter.SendCraftTimer(12, 0, false);
    EXPECT_FALSE(m_crafter.FindOrderByRequest(12)->m_bInProgress);
    EXPECT_EQ(m_crafter.FindOrderByRequest(12)->m_aiExtra[1], 1) << "a started build stays started";
    m_crafter.SendCraftTimer(99, 5, true); // no such order: nothing
    ASSERT_EQ(m_host.m_kNotices.size(), 3u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, 27);
    EXPECT_EQ(m_host.m_kNotices[1].m_iNotice, 28);
    EXPECT_EQ(m_host.m_kNotices[1].m_iValue, 30);
    EXPECT_EQ(m_host.m_kNotices[1].m_iId, id);
    EXPECT_EQ(m_host.m_kNotices[2].m_iNotice, 29);

    CActorCrafter remote;
    remote.Setup(m_pSession.get(), 2, 0);
    remote.AddCraft(4, 0, CActorCrafter::kKindRoomBuild, 77, 12, 0, 0);
    remote.SendCraftTimer(12, 30, true);
    EXPECT_TRUE(remote.FindOrderByRequest(12)->m_bInProgress);
    EXPECT_EQ(m_host.m_kNotices.size(), 3u) << "another player's dungeon posts nothing here";
}

TEST_F(CrafterTest, APackageUnlocksOnceAndTellsTheScripts)
{
    auto* entry = new CActorCrafter::SPackageEntry;
    ASSERT_NE(m_crafter.GetPackages(3, 1), nullptr);
    m_crafter.GetPackages(3, 1)->Add(entry);
    EXPECT_TRUE(m_crafter.UnlockPackage(3, 1, 0));
    EXPECT_TRUE(entry->m_bUnlocked);
    EXPECT_EQ(m_host.m_kScripts, std::vector<std::string>{"Script:DeliverNoticePackageUnlocked(1,3,1,0)"});
    EXPECT_FALSE(m_crafter.UnlockPackage(3, 1, 0));
    EXPECT_TRUE(m_asserts.Contains("Package has already been unlocked"));
    for (const auto& [kind, tier, index] : {std::tuple{3, 1, 1}, std::tuple{9, 0, 0}, std::tuple{3, 4, 0}})
        EXPECT_FALSE(m_crafter.UnlockPackage(kind, tier, index));
    EXPECT_EQ(m_crafter.GetPackages(9, 0), nullptr);
    EXPECT_EQ(m_crafter.GetPackages(1, 4), nullptr);
    EXPECT_NE(m_crafter.GetRecipes(3, 9), nullptr);
    EXPECT_EQ(m_crafter.GetRecipes(4, 0), nullptr);
    EXPECT_EQ(m_crafter.GetRecipes(0, 10), nullptr);
    EXPECT_EQ(m_host.m_kScripts.size(), 1u);
}

TEST_F(CrafterTest, TheQueueReadsBackAndRefusesAnOversizedCount)
{
    m_crafter.AddCraft(4, 1, CActorCrafter::kKindRoomBuild, 77, 12, 8, 9);
    m_crafter.SendCraftTimer(12, 1, true);
    const SerialTest::Bytes bytes = SerialTest::WriteBytes(m_crafter);
    CActorCrafter read;
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    ASSERT_EQ(read.GetOrders().Count(), 1);
    const CActorCrafter::SCraftOrder& order = read.GetOrders()[0];
    EXPECT_EQ(order.m_iRoomType, 4);
    EXPECT_EQ(order.m_uRoom, 1);
    EXPECT_EQ(order.m_iRecipeId, 77);
    EXPECT_EQ(order.m_aiExtra[0], 12);
    EXPECT_EQ(order.m_aiExtra[1], 1);
    EXPECT_EQ(order.m_aiExtra[2], 9);
    EXPECT_TRUE(order.m_bInProgress);
    EXPECT_EQ(read.GetDungeon(), 1);
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);

    SerialTest::Bytes oversized = SerialTest::Stream({{1, 1}, {0, 4}, {1, 2}, {0x7FFFFFFF, 4}});
    CActorCrafter refused;
    SerialTest::ReadBytes(refused, oversized);
    EXPECT_TRUE(m_asserts.Contains("craft order count out of range"));
    EXPECT_TRUE(refused.GetOrders().IsEmpty());
}
} // namespace
