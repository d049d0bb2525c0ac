// Two peers over UDP on 127.0.0.1 play the sample scenario on the sample levels and scripts, each
// player dungeon given three knights at its start. The joining peer's click, button and equip
// orders send one knight against the host's, one knight's squad to a cell and the third to eat,
// and raise their armour and blade: both peers start the same scripts with the same values, the
// orders and levels read alike, its order for the host's unit changes nothing, and the
// nine sums agree at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr const char* kStartUnits[] = {"Knight.character", "Knight.character", "Knight.character"};
// The scripts the orders start, whose calls both peers must make alike.
constexpr const char* kOrderScripts[] = {"GoOrder", "SkillAttack",  "SquadCombat", "SquadGuard",
                                         "GoEat",   "SquadRoomUse", "SkillGuardDL"};

class OrdersPeersTest : public CSampleGameFixture
{
protected:
    OrdersPeersTest() : CSampleGameFixture(ELevels::Sample) {}

    // The start forms no squad: the joiner's order fills the dungeon's squad slot.
    void Prepare(CGameMesh& mesh)
    {
        m_kUnits.resize(mesh.Size());
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            ASSERT_EQ(luaL_dostring(mesh[i].m_kLua.GetState(), "SquadWarriors = 0"), 0);
            SpawnStartUnits(mesh[i], kStartUnits,
                            [this, i](CActorCharacter& unit, int8_t dungeon)
                            { m_kUnits[i][dungeon].push_back(unit.GetId()); });
        }
    }
    // The peer's calls of the order scripts, in order.
    static std::vector<std::string> OrderCalls(const CGamePeer& peer)
    {
        std::vector<std::string> calls;
        for (const std::string& call : peer.m_kHost.m_kScripts)
            for (const char* script : kOrderScripts)
                if (call.rfind(std::string("Script:") + script + "(", 0) == 0)
                    calls.push_back(call);
        return calls;
    }
    static bool Everywhere(CGameMesh& mesh, const std::function<bool(CActorSession&)>& holds)
    {
        for (size_t i = 0; i < mesh.Size(); ++i)
            if (!holds(*mesh[i].m_kActor.GetSession()))
                return false;
        return true;
    }

    std::vector<std::map<int8_t, std::vector<uint16_t>>> m_kUnits;
};

TEST_F(OrdersPeersTest, TheJoinersOrdersReachItsUnitsAndSquadAlikeOnBothPeers)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    mesh.SetFrameFactors({1.0f, 1.6f});
    Prepare(mesh);
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(m_kUnits[0], m_kUnits[1]) << "the same ids on both peers";
    const std::vector<uint16_t>& own = m_kUnits[0].at(1);
    const std::vector<uint16_t>& theirs = m_kUnits[0].at(2);
    ASSERT_EQ(theirs.size(), 3u);

    // The joiner makes a squad of its second knight.
    client.m_kDriver.AddPendingCommand(new CNetCommandAddSquad({theirs[1], -1, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return Everywhere(mesh, [&](CActorSession& w)
                              { return w.GetCharacterById(theirs[1])->GetSquadId() >= 0; });
        },
        600));

    // Its first knight against the host's first; its squad to a cell of its dungeon; its third
    // to eat; armour level 1 for the first, blade level 2 for the third. Its order for the host's
    // knight is refused.
    const CNavMap& grid = *host.m_kActor.GetSession()->GetDungeon(2)->GetGrid();
    const CNavCell& start = *host.m_kActor.GetSession()->GetCharacterById(theirs[1])->GetCurrentCell();
    const int16_t x = start.m_iX, y = start.m_iY;
    client.m_kDriver.AddPendingCommand(
        new CNetCommandClickAction({theirs[0], 2, static_cast<int16_t>(own[0]), -1, 0, 0, 0}));
    client.m_kDriver.AddPendingCommand(new CNetCommandClickAction({theirs[1], 2, 0, -1, 0, x, y}));
    client.m_kDriver.AddPendingCommand(new CNetCommandButtonAction({theirs[2], 1}));
    client.m_kDriver.AddPendingCommand(new CNetCommandEquipAction({theirs[0], 1, 0}));
    client.m_kDriver.AddPendingCommand(new CNetCommandEquipAction({theirs[2], 2, 1}));
    client.m_kDriver.AddPendingCommand(new CNetCommandEquipAction({own[1], 2, 0}));
    ASSERT_TRUE(mesh.RunUntil(
        [&]
        {
            return Everywhere(mesh,
                              [&](CActorSession& w)
                              {
                                  return w.GetCharacterById(theirs[2])->GetWeaponLevel() == 2 &&
                                         w.GetCharacterById(theirs[0])->GetArmorLevel() == 1;
                              });
        },
        600));
    ASSERT_TRUE(mesh.RunBothTo(mesh.StepsBothRan() + 12, 400));

    const int32_t cell = grid.GetCellIndex(*grid.GetCellAt(x, y));
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        CActorSession& world = *mesh[i].m_kActor.GetSession();
        const CActorCharacter& attacker = *world.GetCharacterById(theirs[0]);
        // Its target stands in the host's dungeon, where it cannot follow: the attack ends at
        // once, and the order with it.
        EXPECT_FALSE(attacker.HasStatus(ECharacterStatus::Ordered));
        EXPECT_FALSE(attacker.HasStatus(ECharacterStatus::CombatOrdered));
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(), "table.concat(AttackEnds[1], ',')"),
                  std::to_string(theirs[0]) + "," + std::to_string(own[0]) + ",away");
        EXPECT_STREQ(attacker.GetModelSheet()->GetName(), "Armor2Knight.model");
        const CActorSquad* squad = world.GetSquad(world.GetCharacterById(theirs[1])->GetSquadId());
        ASSERT_NE(squad, nullptr);
        EXPECT_NE(squad->GetStatus() & ESquadStatus::Ordered, 0u);
        EXPECT_EQ(squad->GetFormationCell(), cell);
        EXPECT_EQ(world.GetCharacterById(own[1])->GetArmorLevel(), 0) << "the joiner may not order it";
        EXPECT_STREQ(world.GetCharacterById(theirs[2])->GetHand(0)->GetSheet()->GetName(),
                     "Weapon3Blade.weapon");
        EXPECT_EQ(LuaTest::Eval(mesh[i].m_kLua.GetState(),
                                "(function() for _, o in ipairs(CharacterOrders) do if o[1] == 'GoEat' then "
                                "return o[2] .. ',' .. o[3] end end end)()"),
                  std::to_string(theirs[2]) + ",2");
    }
    const std::vector<std::string> calls = OrderCalls(host);
    EXPECT_EQ(calls, OrderCalls(client));
    const auto started = [&](const std::string& call)
    { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(
        started("Script:SkillAttack(" + std::to_string(theirs[0]) + "," + std::to_string(own[0]) + ")"));
    EXPECT_TRUE(started("Script:GoEat(2," + std::to_string(theirs[2]) + ")"));
    ASSERT_NO_FATAL_FAILURE(ExpectInSync(mesh));
    EXPECT_FALSE(m_log.Contains("error exec method"));
    EXPECT_FALSE(m_log.Contains("Lua coroutine resume error"));
}
} // namespace
