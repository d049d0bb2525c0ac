// Two peers over UDP on 127.0.0.1 play the sample scenario with different picks: the joiner
// unlocks a package, cancels a queued craft and casts a spell through its orders, and both peers
// end with the same crafters and spells, byte for byte, the same sums at every step, and the
// sample scripts' records of the cast, the cards and the notices. Each player's unit wheel orders
// an upgrade of its knight: the order reaches the workshop and the craft queue alike on both.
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
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/EconomyStock.h"
#include "Support/LogCapture.h"
#include "Support/TestRoom.h"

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
        EXPECT_EQ(std::to_string(dungeon.GetEconomy().GetTechPoints()), Eval(peer, "StartingTechPoints"))
            << "the points the start gave are left";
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

TEST_F(CraftSpellPeersTest, AnUpgradeOrderedAtTheWheelReachesTheWorkshopAndTheQueueAlike)
{
    static constexpr uint16_t kWorkshop = 301;
    ASSERT_TRUE(m_pMesh->Connect());
    // Workshops craft in this game.
    const_cast<CDataSheet_Config*>(GetSheet<CDataSheet_Config>(&m_manager, "GeneralConfig.config"))
        ->OtherRoomsCraft = 1;
    // Every player dungeon starts with a knight of level 2 wearing the armour and blade of level
    // 1, an active workshop and material; each peer notes the knights' ids by dungeon.
    uint16_t knightsOf[2][3] = {};
    for (size_t peer = 0; peer < 2; ++peer)
        Peer(peer).m_kHost.m_fnOnDungeonStarted =
            [&knightsOf, peer](CActorSession& world, CActorDungeon& dungeon)
        {
            auto* own = dynamic_cast<CActorPlayerDungeon*>(&dungeon);
            if (!own)
                return;
            const int8_t index = dungeon.GetIndex();
            ASSERT_LT(index, 3);
            CActorCharacter* knight = world.SpawnCharacter(index, 5, "Knight.character", index, 2, 0);
            ASSERT_NE(knight, nullptr);
            knight->SetArmorLevel(1, false);
            knight->SetWeaponLevel(1);
            knightsOf[peer][index] = knight->GetId();
            CActorRoom* room = TestSupport::MakeTestRoomAt(world, index, "workshop.room", 0,
                                                           dungeon.GetGrid()->CellToPosition(3, 3));
            ASSERT_NE(room, nullptr);
            room->SetActive(true);
            dungeon.AddRoom(room, kWorkshop);
            TestSupport::SetStock(own->GetEconomy(), ItemMaterial, 400);
        };
    ASSERT_TRUE(PlayScenario(*m_pMesh, m_manager, "SmallDungeon.scenario"));
    const uint16_t* knights = knightsOf[0];
    ASSERT_NE(knights[1], 0);
    ASSERT_NE(knights[2], 0);
    ASSERT_EQ(knightsOf[1][1], knights[1]);
    ASSERT_EQ(knightsOf[1][2], knights[2]);

    // The host's wheel offers its knight the armour of level 2 and orders it; the joiner's its
    // blade of level 2.
    std::string text;
    const CActorCharacter& hostKnight = *World(0).GetCharacterById(knights[1]);
    EXPECT_TRUE(Dungeon(0, 1).GetCrafter()->GetArmorUpgradeMessage(2, hostKnight, text));
    EXPECT_EQ(text, "message:subwheelunits.description_20");
    Dungeon(0, 1).GetCrafter()->OrderArmorUpgrade(hostKnight, 2, Peer(0).m_kDriver);
    const CActorCharacter& clientKnight = *World(1).GetCharacterById(knights[2]);
    EXPECT_TRUE(Dungeon(1, 2).GetCrafter()->GetWeaponUpgradeMessage(2, clientKnight, text));
    EXPECT_EQ(text, "message:subwheelunits.description_19");
    Dungeon(1, 2).GetCrafter()->OrderWeaponUpgrade(clientKnight, 2, Peer(1).m_kDriver);
    ASSERT_TRUE(m_pMesh->RunUntil(
        [&]
        {
            for (size_t peer = 0; peer < 2; ++peer)
                for (const int8_t dungeon : {1, 2})
                    if (Dungeon(peer, dungeon).GetCrafter()->GetCrafts().IsEmpty())
                        return false;
            return true;
        },
        600));
    ASSERT_TRUE(m_pMesh->RunBothTo(m_pMesh->StepsBothRan() + 9, 200));

    const struct
    {
        int8_t dungeon;
        int32_t kind;
        const char* recipe;
        const char* icon;
        int32_t cost;
    } orders[] = {{1, RecipeType_Armor, "Armor3Knight.recipearmor", "tech_armorlvl3", 90},
                  {2, RecipeType_Weapon, "Weapon3Blade.recipeweapon", "tech_weplvl3", 85}};
    for (size_t peer = 0; peer < 2; ++peer)
        for (const auto& order : orders)
        {
            SCOPED_TRACE(std::to_string(peer) + " " + std::to_string(order.dungeon));
            CActorPlayerDungeon& dungeon = Dungeon(peer, order.dungeon);
            const uint16_t knight = knights[order.dungeon];
            ASSERT_EQ(dungeon.GetCrafter()->GetCrafts().Count(), 1);
            const CCraft& craft = *dungeon.GetCrafter()->GetCrafts()[0];
            EXPECT_EQ(craft.m_iKind, order.kind);
            EXPECT_EQ(craft.m_iRecipeId, Id(order.recipe));
            EXPECT_EQ(craft.m_iExtraA, knight);
            EXPECT_EQ(craft.m_uRoom, kWorkshop);
            EXPECT_STREQ(craft.GetIcon(), order.icon);
            EXPECT_EQ(dungeon.GetEconomy().GetMaterial(), 400 - order.cost);
            // The workshop's coroutine heard the action and queued the craft once.
            const std::string state = "RoomStates[" + std::to_string(order.dungeon) + " * 65536 + " +
                                      std::to_string(kWorkshop) + "]";
            EXPECT_EQ(Eval(peer, "table.concat(" + state + ".lastAction, ',')"),
                      std::to_string(order.kind) + "," + std::to_string(Id(order.recipe)) + "," +
                          std::to_string(knight));
            EXPECT_EQ(Eval(peer, "#" + state + ".crafts .. ',' .. tostring(" + state + ".crafts[1][4])"),
                      "1,true");
            // The knight wears what it wore until the workshop has made the upgrade.
            const CActorCharacter& unit = *World(peer).GetCharacterById(knight);
            EXPECT_EQ(unit.GetArmorLevel(), 1);
            EXPECT_EQ(unit.GetWeaponLevel(), 1);
        }
    // Queued now: the host's wheel says so.
    EXPECT_FALSE(Dungeon(0, 1).GetCrafter()->GetArmorUpgradeMessage(2, hostKnight, text));
    EXPECT_EQ(text, "message:subwheelunits.description_12");
    ExpectEqualRecords(1);
    ExpectEqualRecords(2);
    ExpectInSync(*m_pMesh);
    EXPECT_FALSE(m_log.Contains("error exec method"));
    EXPECT_FALSE(m_log.Contains("Lua coroutine resume error"));
}
