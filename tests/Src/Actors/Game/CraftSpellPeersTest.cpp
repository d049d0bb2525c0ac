// Two peers over UDP on 127.0.0.1 play the sample scenario with different picks: the joiner
// unlocks a package, cancels a queued craft and casts a spell through its orders, and both peers
// end with the same crafters and spells, byte for byte, the same sums at every step, and the
// sample scripts' records of the cast, the cards and the notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
class CraftSpellPeersTest : public CSampleGameFixture
{
protected:
    CraftSpellPeersTest() { m_pMesh = std::make_unique<CGameMesh>(m_manager, 2, ESession::ZorNet); }

    CGamePeer& Peer(size_t peer) { return (*m_pMesh)[peer]; }
    CActorSession& World(size_t peer) { return *Peer(peer).m_kActor.GetSession(); }
    CActorPlayerDungeon& Dungeon(size_t peer, int8_t index) { return *World(peer).GetPlayerDungeon(index); }
    int32_t Id(const char* name) const { return m_manager.SheetNameToId(name); }
    std::string Eval(size_t peer, const std::string& expression)
    {
        return LuaTest::Eval(Peer(peer).m_kLua.GetState(), expression);
    }
    // Both peers' records of the crafter and the spells of a dungeon.
    void ExpectEqualRecords(int8_t dungeon)
    {
        SCOPED_TRACE(int(dungeon));
        EXPECT_EQ(SerialTest::WriteBytes(*Dungeon(0, dungeon).GetCrafter()),
                  SerialTest::WriteBytes(*Dungeon(1, dungeon).GetCrafter()));
        EXPECT_EQ(SerialTest::WriteBytes(*Dungeon(0, dungeon).GetSpells()),
                  SerialTest::WriteBytes(*Dungeon(1, dungeon).GetSpells()));
    }

    std::unique_ptr<CGameMesh> m_pMesh;
};
} // namespace

TEST_F(CraftSpellPeersTest, UnlockCraftAndCastAlikeOnBothPeers)
{
    ASSERT_TRUE(m_pMesh->Connect());
    // The lobby carried each player's picks in its setup: both peers hold both players' picks.
    for (size_t peer = 0; peer < 2; ++peer)
    {
        auto& setups = Peer(peer).m_kActor.GetPlayerSetups();
        setups[0].m_aiPicks[0] = Id("Ghouls.packagecharacter");
        setups[1].m_aiPicks[1] = Id("Fiends.packagecharacter");
        setups[1].m_aiCards[0] = Id("Mastery.packagecard");
    }
    ASSERT_TRUE(PlayScenario(*m_pMesh, m_manager, "SmallDungeon.scenario"));
    ASSERT_EQ(World(1).GetLocalDungeonIndex(), 2);
    for (size_t peer = 0; peer < 2; ++peer)
    {
        EXPECT_EQ((*Dungeon(peer, 1).GetCrafter()->GetPackages(3, 3))[0]->m_pPackage->GetName(),
                  std::string("Ghouls.packagecharacter"));
        EXPECT_TRUE(Dungeon(peer, 1).GetCrafter()->GetPackages(3, 2)->IsEmpty());
        EXPECT_EQ((*Dungeon(peer, 2).GetCrafter()->GetPackages(3, 2))[0]->m_pPackage->GetName(),
                  std::string("Fiends.packagecharacter"));
        EXPECT_EQ(Dungeon(peer, 2).GetCrafter()->GetPackages(4, 2)->Count(), 1) << "the deck's card";
    }
    EXPECT_EQ(Eval(0, "#CardsPlayed"), "0");

    // Alike on both peers: the joiner's dungeon gets the points for two tier-2 packages, mana, an
    // avatar and a room build waiting in its queue.
    const uint16_t avatar = FirstUnitOf(World(0), 2);
    ASSERT_NE(avatar, 0);
    ASSERT_EQ(FirstUnitOf(World(1), 2), avatar);
    for (size_t peer = 0; peer < 2; ++peer)
    {
        CActorPlayerDungeon& dungeon = Dungeon(peer, 2);
        dungeon.GetEconomy().AlterTechPoints(2 * World(peer).GetUnlockPrice(2), false);
        dungeon.GetEconomy().AlterMana(500);
        dungeon.SetAvatarId(avatar);
        ASSERT_TRUE(
            dungeon.GetCrafter()->AddCraft(RoomKitchen, 0, RecipeType_Room, Id("kitchen.room"), 99, 0, 0));
    }
    const int16_t order = Dungeon(0, 2).GetCrafter()->GetCrafts()[0]->m_iId;
    CGamePeer& client = Peer(1);
    auto* unlock = new CNetCommandUnlockPackage();
    unlock->m_kData = {2, 2, CActorCrafter::kKindRooms, 0};
    auto* cancel = new CNetCommandCancelCraft();
    cancel->m_kData = {2, static_cast<uint16_t>(order)};
    auto* cast = new CNetCommandSpellAction();
    cast->m_kData = {2, avatar, 6, 11, 12};
    auto* card = new CNetCommandUnlockPackage();
    card->m_kData = {2, 2, CActorCrafter::kKindCards, 0};
    client.m_kDriver.AddPendingCommand(unlock);
    client.m_kDriver.AddPendingCommand(card);
    client.m_kDriver.AddPendingCommand(cancel);
    client.m_kDriver.AddPendingCommand(cast);
    ASSERT_TRUE(m_pMesh->RunUntil(
        [&]
        {
            for (size_t peer = 0; peer < 2; ++peer)
            {
                const CSpell* ward = Dungeon(peer, 2).GetSpells()->GetSpell(6);
                if (!ward || ward->m_fCooldown <= 0.0f ||
                    !Dungeon(peer, 2).GetCrafter()->GetCrafts().IsEmpty())
                    return false;
            }
            return true;
        },
        600));
    for (size_t peer = 0; peer < 2; ++peer)
    {
        SCOPED_TRACE(peer);
        CActorPlayerDungeon& dungeon = Dungeon(peer, 2);
        EXPECT_EQ(dungeon.GetEconomy().GetTechPoints(), 0);
        EXPECT_TRUE(dungeon.GetCrafter()->IsRoomAllowed(RoomPrison));
        EXPECT_TRUE((*dungeon.GetCrafter()->GetPackages(1, 2))[0]->m_bUnlocked);
        EXPECT_EQ(Eval(peer, "table.concat(CardsPlayed[1], ',')"), "Mastery,2,13,20")
            << "the deck's card ran";
        EXPECT_EQ(Eval(peer, "#SpellCasts"), "1");
        EXPECT_EQ(Eval(peer, "table.concat(SpellCasts[1], ',')"),
                  "Ward,2," + std::to_string(avatar) + ",60,11,12");
        // The scenario's notices: the unlock, then the cast, of dungeon 2.
        EXPECT_EQ(Eval(peer, "(function() local t = {} for _, n in ipairs(Notices) do "
                             "if n[1] == 'PackageUnlocked' or n[1] == 'DungeonSpellCast' then "
                             "t[#t + 1] = table.concat(n, ':') end end return table.concat(t, ',') end)()"),
                  "PackageUnlocked:2,PackageUnlocked:2,DungeonSpellCast:2:CastWard");
    }
    ExpectEqualRecords(1);
    ExpectEqualRecords(2);
    ExpectInSync(*m_pMesh);
    EXPECT_FALSE(m_log.Contains("error exec method"));
}
