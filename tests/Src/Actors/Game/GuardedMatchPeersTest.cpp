// Two peers over UDP on 127.0.0.1 play the sample scenario while the host guards the match: the
// joining peer's forged orders for the host's dungeon and units are dropped by the host and
// execute nowhere while its own execute on both; a stranger that tries to join the running match
// is refused and nothing reaches the members; and both worlds count their players from the
// session's members, whatever a peer's player slots say.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/GamePeers.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorNet/Session/P2PSessionManagerFacade.h"
#include "ZorNet/Session/P2PSessionManagerHost.h"
#include "ZorNet/Session/SessionMessages.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr uint32_t kMark = 0x200;

class GuardedMatchPeersTest : public CSampleGameFixture
{
protected:
    GuardedMatchPeersTest() { m_pMesh = std::make_unique<CGameMesh>(m_manager, 2, ESession::ZorNet); }

    // Hosts, joins, starts the sample scenario and waits until both peers play.
    void Play()
    {
        ASSERT_TRUE(m_pMesh->Connect());
        ASSERT_TRUE(PlayScenario(*m_pMesh, m_manager, "SmallDungeon.scenario"));
    }
    CActorSession& World(size_t peer) { return *(*m_pMesh)[peer].m_kActor.GetSession(); }

    std::unique_ptr<CGameMesh> m_pMesh;
};
} // namespace

TEST_F(GuardedMatchPeersTest, TheJoinersForgedOrdersAreDroppedByTheHostAndItsOwnExecuteOnBoth)
{
    Play();
    CGamePeer& client = (*m_pMesh)[1];
    ASSERT_EQ(World(1).GetLocalDungeonIndex(), 2);
    const uint16_t hostUnit = FirstUnitOf(World(0), 1);
    const uint16_t ownUnit = FirstUnitOf(World(0), 2);
    ASSERT_NE(hostUnit, 0);
    ASSERT_NE(ownUnit, 0);
    // Each dungeon gets a potion and an avatar to drink it, alike on both peers.
    const auto* potion = GetSheet<CDataSheet_Potion>(&m_manager, "heal.potion");
    ASSERT_NE(potion, nullptr);
    for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
        for (const int8_t dungeon : {int8_t(1), int8_t(2)})
        {
            World(peer).GetPlayerDungeon(dungeon)->SetPotion(0, potion);
            World(peer).GetPlayerDungeon(dungeon)->SetAvatarId(FirstUnitOf(World(0), dungeon));
        }

    const auto mark = [](uint16_t unit)
    {
        auto* command = new CNetCommandMarkAction();
        command->m_kData.m_uCharacterId = unit;
        command->m_kData.m_iMarkBits = kMark;
        return command;
    };
    const auto drink = [](uint8_t dungeon)
    {
        auto* command = new CNetCommandUsePotion();
        command->m_kData.m_uDungeon = dungeon;
        command->m_kData.m_iPotionSlot = 0;
        return command;
    };
    // The forged orders go first, so the own ones are executed after them.
    client.m_kDriver.AddPendingCommand(drink(1));
    client.m_kDriver.AddPendingCommand(mark(hostUnit));
    client.m_kDriver.AddPendingCommand(drink(2));
    client.m_kDriver.AddPendingCommand(mark(ownUnit));
    ASSERT_TRUE(m_pMesh->RunUntil(
        [&]
        {
            for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
                if (World(peer).GetPlayerDungeon(2)->GetPotion(0) != nullptr)
                    return false;
            return true;
        },
        200));
    // A few more turns, in which a forged order would have come through as well.
    m_pMesh->RunUntil([] { return false; }, 30);

    for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
    {
        SCOPED_TRACE("peer " + std::to_string(peer));
        EXPECT_EQ(World(peer).GetPlayerDungeon(1)->GetPotion(0), potion) << "the host's potion stays";
        EXPECT_EQ(World(peer).GetCharacterById(hostUnit)->GetStateFlags() & kMark, 0u);
        EXPECT_EQ(World(peer).GetPlayerDungeon(2)->GetPotion(0), nullptr);
        EXPECT_EQ(World(peer).GetCharacterById(ownUnit)->GetStateFlags() & kMark, kMark);
    }
    EXPECT_EQ(Lines("Command 9 from member 2 names dungeon 1, which is not its own: dropped"), 1u);
    EXPECT_EQ(Lines("Command 5 from member 2 names character " + std::to_string(hostUnit) +
                    ", which is not its own: dropped"),
              1u);
    ExpectInSync(*m_pMesh);
}

TEST_F(GuardedMatchPeersTest, AStrangerJoiningTheRunningMatchIsRefusedAndReachesNobody)
{
    Play();
    auto* hosting = dynamic_cast<CNetSessionZorNet*>(m_pMesh->Host().m_pSession);
    ASSERT_NE(hosting, nullptr);
    const std::shared_ptr<uint32_t> now = std::make_shared<uint32_t>(1000);
    std::unique_ptr<CNetSessionZorNet> stranger = NetTest::MakeZorNetSession("Stranger", now);
    ZorNet::P2PSessionManagerFacade& facade = stranger->GetFacade();
    ASSERT_TRUE(stranger->Join(0, "127.0.0.1", hosting->GetLocalPort()));
    std::vector<std::unique_ptr<ZorNet::Message>> polled;
    const auto answered = [&]
    {
        *now += 10;
        while (auto message = facade.Poll())
            polled.push_back(std::move(message));
        for (const auto& message : polled)
            if (ZorNet::IsA(message.get(), ZorNet::MessageResponseJoinSession::GetTypeInfo()))
                return true;
        return false;
    };
    ASSERT_TRUE(m_pMesh->RunUntil(answered, 400));
    // Some more frames in which the match goes on.
    m_pMesh->RunUntil(
        [&]
        {
            answered();
            return false;
        },
        40);

    uint32_t result = 0;
    size_t created = 0;
    size_t data = 0;
    for (const auto& message : polled)
    {
        if (ZorNet::IsA(message.get(), ZorNet::MessageResponseJoinSession::GetTypeInfo()))
            result = static_cast<const ZorNet::MessageResponseJoinSession&>(*message).m_result;
        created += ZorNet::IsA(message.get(), ZorNet::MessageCreateMember::GetTypeInfo()) ? 1 : 0;
        data += ZorNet::IsA(message.get(), ZorNet::MessageSessionData::GetTypeInfo()) ? 1 : 0;
    }
    EXPECT_EQ(result, ZorNet::P2PSessionManagerHost::JoinRefused);
    EXPECT_EQ(created, 0u);
    EXPECT_EQ(data, 0u) << "no turn of the match reaches the stranger";
    for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
    {
        EXPECT_EQ((*m_pMesh)[peer].m_kDriver.GetPlayers().size(), 2u) << peer;
        EXPECT_TRUE((*m_pMesh)[peer].In<CStateGamePlay>()) << peer;
    }
    ExpectInSync(*m_pMesh);

    // Back in the lobby once the match is over, the session takes joiners again.
    m_pMesh->Host().m_kDriver.AddPendingCommand(new CNetCommandQuitGame());
    ASSERT_TRUE(m_pMesh->RunUntil([&] { return m_pMesh->AllIn<CStateGameMenus>(); }, 400));
    polled.clear();
    ASSERT_TRUE(stranger->Join(0, "127.0.0.1", hosting->GetLocalPort()));
    ASSERT_TRUE(m_pMesh->RunUntil(answered, 400));
    for (const auto& message : polled)
        if (ZorNet::IsA(message.get(), ZorNet::MessageResponseJoinSession::GetTypeInfo()))
            EXPECT_EQ(static_cast<const ZorNet::MessageResponseJoinSession&>(*message).m_result, 0u);
    ASSERT_TRUE(m_pMesh->RunUntil([&] { return m_pMesh->Host().m_kDriver.GetPlayers().size() == 3; }, 200));
}

TEST_F(GuardedMatchPeersTest, BothWorldsCountTheSessionsMembersWhateverTheSlotsSay)
{
    ASSERT_TRUE(m_pMesh->Connect());
    // The joining peer has not heard of the host's slot (as when its record is late).
    (*m_pMesh)[1].m_kActor.GetPlayerSetups()[0] = PlayerSetup();
    StartScenario(*m_pMesh, m_manager, "SmallDungeon.scenario");
    const auto created = [&]
    {
        for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
        {
            const CActorSession* world = (*m_pMesh)[peer].m_kActor.GetSession();
            if (!world || world->GetLocalDungeonIndex() <= 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(m_pMesh->RunUntil(created, 400));
    for (size_t peer = 0; peer < m_pMesh->Size(); ++peer)
    {
        SCOPED_TRACE("peer " + std::to_string(peer));
        EXPECT_EQ((*m_pMesh)[peer].m_kActor.GetScenarioMemberCount(), 2);
        EXPECT_EQ(World(peer).GetPlayerCount(), 2);
        ASSERT_GE(World(peer).GetDungeons().Count(), 3);
        EXPECT_NE(dynamic_cast<CActorPlayerDungeon*>(World(peer).GetDungeon(1)), nullptr);
        EXPECT_NE(dynamic_cast<CActorPlayerDungeon*>(World(peer).GetDungeon(2)), nullptr);
    }
    EXPECT_EQ(World(1).GetLocalDungeonIndex(), 2);
    EXPECT_FALSE(m_asserts.Contains("Didn't Find a Dungeon for Displaying?"));
}
