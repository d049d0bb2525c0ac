// The game actor's player slots: a joining member's slot and colour walk, leaving members,
// setups that arrive from members and the host, the player count, and the campaign record a
// joining member receives.
#include <gtest/gtest.h>

#include "Src/Actors/Game/GameActorFixture.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"

using namespace Gnar;
using namespace GameActorTest;

namespace
{
constexpr int32_t kHost = 10;

class ActorGamePlayersTest : public CGameActorTest
{
protected:
    void SetUp() override
    {
        CGameActorTest::SetUp();
        m_pSession->m_iLocalId = kHost;
        Profile().SetTeamColorIndex(2);
        Profile().SetLordColorIndex(1);
    }

    // Four members in the slots, with team colours 0 to 3.
    void FillFour()
    {
        for (uint8_t slot = 0; slot < 4; ++slot)
            Slot(slot) = Taken(kHost + slot, slot, slot, static_cast<uint8_t>(slot + 4));
    }

    std::array<std::array<uint8_t, PlayerSetup::kWireSize>, 4> Table() const
    {
        std::array<std::array<uint8_t, PlayerSetup::kWireSize>, 4> table{};
        for (int slot = 0; slot < 4; ++slot)
            table[static_cast<size_t>(slot)] = Bytes(m_actor.GetPlayerSetup(slot));
        return table;
    }

    void ExpectTableSent()
    {
        const std::vector<PlayerSetup> sent = m_pSession->SentSetups();
        ASSERT_EQ(sent.size(), 4u);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(Bytes(sent[static_cast<size_t>(slot)]), Bytes(m_actor.GetPlayerSetup(slot))) << slot;
    }
};

TEST_F(ActorGamePlayersTest, TheHostTakesSlotZeroWithItsProfileColours)
{
    Slot(0).m_uPlayerCount = 3;
    Slot(0).m_uReady = 1;
    Slot(0).m_uTaken = 0;
    Slot(0).m_uStyle = 1;
    m_actor.AddPlayer(kHost);

    const PlayerSetup& host = Slot(0);
    EXPECT_EQ(host.m_iMemberId, kHost);
    EXPECT_EQ(host.m_uTeam, 1);
    EXPECT_EQ(host.m_uSlot, 0);
    EXPECT_EQ(host.m_uTeamColour, 2);
    EXPECT_EQ(host.m_uLordColour, 1);
    EXPECT_EQ(host.m_uReady, 0);
    EXPECT_EQ(host.m_uPlayerCount, 3);
    EXPECT_EQ(host.m_uStyle, 1); // left as the lobby set it
    ExpectTableSent();
    EXPECT_TRUE(m_pSession->OfType(CNetManager::PacketCampaignInfo).empty()); // no campaign record
    EXPECT_EQ(m_asserts.Count(), 0u);
}

// The host's own slot carries the profile's two picks of the slot's clan (entries clan x 2 + 1,
// then clan x 2) as sheet ids, so every peer builds the host's tech tree alike.
TEST_F(ActorGamePlayersTest, TheHostsSlotCarriesItsProfilesPicksOfItsClan)
{
    Gnar::PackageCharacterList picks;
    for (const char* name :
         {"Imps.packagecharacter", "", "Warriors.packagecharacter", "Fiends.packagecharacter"})
        picks.Add(Get<Gnar::CDataSheet_PackageCharacter>(name));
    Profile().SetPackageCharacters(picks);
    const struct
    {
        uint8_t clan;
        int32_t first;
        int32_t second;
    } cases[] = {{0, 0, m_manager.SheetNameToId("Imps.packagecharacter")},
                 {1, m_manager.SheetNameToId("Fiends.packagecharacter"),
                  m_manager.SheetNameToId("Warriors.packagecharacter")},
                 {2, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.clan));
        m_actor.ResetPlayerSetups();
        Slot(0).m_uStyle = c.clan;
        m_pSession->m_sent.clear();
        m_actor.AddPlayer(kHost);
        EXPECT_EQ(Slot(0).m_aiPicks[0], c.first);
        EXPECT_EQ(Slot(0).m_aiPicks[1], c.second);
    }
    ExpectTableSent();
}

TEST_F(ActorGamePlayersTest, TheColourWalkKeepsTeamColoursDistinct)
{
    // Slot 0 holds colour 0; the campaign record wants colour 1 for slots 1 and 2 and names
    // their lord colours.
    Profile().SetTeamColorIndex(0);
    CCampaignInfo* campaign = Profile().CreateCampaign();
    campaign->m_aEntries[0].m_iProfileValue = 3; // ignored: slot 0 takes the profile's own
    campaign->m_aEntries[1].m_iProfileValue = 1;
    campaign->m_aEntries[1].m_iColorIndex = 5;
    campaign->m_aEntries[2].m_iProfileValue = 1;
    campaign->m_aEntries[2].m_iColorIndex = -1;
    Slot(0).m_uPlayerCount = 3;
    m_actor.AddPlayer(kHost);
    m_actor.AddPlayer(11);
    m_actor.AddPlayer(12);

    EXPECT_EQ(Slot(0).m_uTeamColour, 0);
    EXPECT_EQ(Slot(0).m_uLordColour, 1);
    EXPECT_EQ(Slot(1).m_uTeamColour, 1); // wanted and free
    EXPECT_EQ(Slot(1).m_uLordColour, 5);
    EXPECT_EQ(Slot(2).m_uTeamColour, 2); // wanted but held: the counter passed 0 and 1
    EXPECT_EQ(Slot(2).m_uLordColour, 0); // a negative entry gives the default
    for (uint8_t slot = 1; slot < 3; ++slot)
    {
        EXPECT_EQ(Slot(slot).m_uTeam, slot + 1);
        EXPECT_EQ(Slot(slot).m_uSlot, slot);
        EXPECT_EQ(Slot(slot).m_uPlayerCount, 3);
    }
    // Each join sent the four slots and the record to the member that joined.
    const std::vector<SentPacket> campaigns = m_pSession->OfType(CNetManager::PacketCampaignInfo);
    ASSERT_EQ(campaigns.size(), 3u);
    EXPECT_EQ(campaigns[1].target, 11);
    EXPECT_EQ(campaigns[2].target, 12);
    EXPECT_EQ(m_pSession->SentSetups().size(), 12u);
}

// Slot 3 joins after slots 0 to 2 without a wanted colour: one pass over the earlier slots in
// order, counting up whenever a member's slot holds the counter.
struct CounterCase
{
    const char* name;
    int32_t members[3];
    uint8_t colours[3];
    uint8_t expected;
};

TEST_F(ActorGamePlayersTest, WithoutAWantedColourTheCounterWalksTheEarlierSlots)
{
    const CounterCase cases[] = {
        {"colours in order", {kHost, 11, 12}, {0, 1, 2}, 3},
        {"a gap at the start", {kHost, 11, 12}, {1, 0, 0}, 1},
        {"one pass only", {kHost, 11, 12}, {2, 1, 0}, 1},
        {"a slot taken without a member is passed over", {0, 11, 12}, {0, 1, 2}, 0},
    };
    for (const CounterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_actor.ResetPlayerSetups();
        for (uint8_t slot = 0; slot < 3; ++slot)
        {
            Slot(slot) = Taken(c.members[slot], slot, c.colours[slot]);
            Slot(slot).m_uTaken = 1;
        }
        m_actor.AddPlayer(13);
        EXPECT_EQ(Slot(3).m_iMemberId, 13);
        EXPECT_EQ(Slot(3).m_uTeamColour, c.expected);
    }
}

TEST_F(ActorGamePlayersTest, AMemberAlreadyThereOrAFullTableChangesNoSlotButIsSentEverything)
{
    Profile().CreateCampaign();
    // A member in slot 2 behind a free slot 1; a new member when all four are taken.
    for (const bool freeSlotOne : {true, false})
    {
        SCOPED_TRACE(freeSlotOne);
        FillFour();
        if (freeSlotOne)
            Slot(1) = PlayerSetup();
        const int32_t member = freeSlotOne ? kHost + 2 : 99;
        const auto before = Table();
        m_pSession->m_sent.clear();
        m_actor.AddPlayer(member);
        EXPECT_EQ(Table(), before);
        ExpectTableSent();
        const std::vector<SentPacket> campaigns = m_pSession->OfType(CNetManager::PacketCampaignInfo);
        ASSERT_EQ(campaigns.size(), 1u);
        EXPECT_EQ(campaigns[0].target, member);
    }
}

TEST_F(ActorGamePlayersTest, OnlyTheHostAddsPlayersButAPeerGoesOn)
{
    m_pSession->m_bHost = false;
    m_actor.AddPlayer(11);
    EXPECT_TRUE(m_asserts.Contains("Only Host can Add player"));
    EXPECT_EQ(Slot(0).m_iMemberId, 11);
    ExpectTableSent();
}

TEST_F(ActorGamePlayersTest, RemovingSlotOneOfFourMovesTheLaterSlotsDown)
{
    FillFour();
    const PlayerSetup second = Slot(2);
    const PlayerSetup third = Slot(3);
    m_actor.RemovePlayer(kHost + 1);

    EXPECT_EQ(Slot(0).m_iMemberId, kHost);
    EXPECT_EQ(Bytes(Slot(1)), Bytes(second));
    EXPECT_EQ(Bytes(Slot(2)), Bytes(third));
    // The cleared record: no member, no team colour, its own slot index.
    std::array<uint8_t, PlayerSetup::kWireSize> cleared{};
    cleared[6] = 255;
    cleared[9] = 3;
    EXPECT_EQ(Bytes(Slot(3)), cleared);
    EXPECT_EQ(m_notices, (std::vector<HeardNotice>{{NoticePlayerTableChanged, 0, 0}}));
}

// The host hears its own table (packets 6 come back to it): every record, the free ones too,
// lands where it was, so the host keeps slot 0.
TEST_F(ActorGamePlayersTest, TheTableSentBackLeavesEverySlotWhereItWas)
{
    m_actor.AddPlayer(kHost);
    m_actor.AddPlayer(kHost + 1);
    m_actor.RemovePlayer(kHost + 1);
    m_actor.AddPlayer(kHost + 2);
    const auto table = Table();
    for (const PlayerSetup& sent : m_pSession->SentSetups())
        EXPECT_TRUE(m_actor.ReceivePlayerSetup(sent, kHost, true));
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(Slot(0).m_iMemberId, kHost);
    EXPECT_EQ(Slot(1).m_iMemberId, kHost + 2);
}

TEST_F(ActorGamePlayersTest, RemovingTheLastOrAnUnknownMember)
{
    FillFour();
    m_actor.RemovePlayer(kHost + 3);
    EXPECT_EQ(Slot(3).m_iMemberId, 0);
    EXPECT_EQ(Slot(3).m_uTeamColour, 255);
    EXPECT_EQ(Slot(2).m_iMemberId, kHost + 2);

    const auto before = Table();
    m_notices.clear();
    for (int32_t member : {99, 0})
        m_actor.RemovePlayer(member);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(m_notices.size(), 2u); // the notice is posted all the same
}

// Setups that arrive as packets: the sender, whether it is the host, and the record.
struct ReceivedSetupCase
{
    const char* name;
    int32_t sender;
    bool senderIsHost;
    PlayerSetup setup;
    int expectedSlot; // -1: refused, nothing changed
};

TEST_F(ActorGamePlayersTest, AMemberChangesOnlyItsOwnSlotTheHostAny)
{
    PlayerSetup ownReady = Taken(kHost + 1, 1, 1, 5);
    ownReady.m_uReady = 1;
    PlayerSetup otherSlotByte = ownReady;
    otherSlotByte.m_uSlot = 3; // lands in the sender's own slot all the same
    PlayerSetup forOther = Taken(kHost + 3, 3, 3);
    forOther.m_uStyle = 1;
    const PlayerSetup slotSeven = Taken(kHost + 1, 7, 1);
    PlayerSetup hostSetsSlotThree = forOther;
    hostSetsSlotThree.m_uTeam = 1;
    const PlayerSetup hostNewMember = Taken(77, 2, 2);
    PlayerSetup hostClosesSlot; // taken without a member
    hostClosesSlot.m_uTaken = 1;
    hostClosesSlot.m_uSlot = 3;
    const PlayerSetup hostSlotSeven = Taken(77, 7, 3);

    const ReceivedSetupCase cases[] = {
        {"a member's own slot", kHost + 1, false, ownReady, 1},
        {"a member's own slot with another slot byte", kHost + 1, false, otherSlotByte, 1},
        {"another member's slot", kHost + 1, false, forOther, -1},
        {"a member's own record with slot 7", kHost + 1, false, slotSeven, -1},
        {"a sender without a slot", 55, false, Taken(55, 2, 2), -1},
        {"the host changes a member's slot", kHost, true, hostSetsSlotThree, 3},
        {"the host puts a new member into a free slot", kHost, true, hostNewMember, 2},
        {"the host closes slot 3, not the first slot without a member", kHost, true, hostClosesSlot, 3},
        {"the host names slot 7", kHost, true, hostSlotSeven, -1},
    };
    for (const ReceivedSetupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Members in slots 0, 1 and 3; slot 2 is free.
        m_actor.ResetPlayerSetups();
        Slot(0) = Taken(kHost, 0, 0);
        Slot(1) = Taken(kHost + 1, 1, 1);
        Slot(3) = Taken(kHost + 3, 3, 3);
        auto expected = Table();
        if (c.expectedSlot >= 0)
            expected[static_cast<size_t>(c.expectedSlot)] = Bytes(c.setup);
        m_log.Clear();
        m_notices.clear();
        EXPECT_EQ(m_actor.ReceivePlayerSetup(c.setup, c.sender, c.senderIsHost), c.expectedSlot >= 0);
        EXPECT_EQ(Table(), expected);
        EXPECT_EQ(m_notices.size(), c.expectedSlot >= 0 ? 1u : 0u);
        EXPECT_EQ(m_log.Contains("refused"), c.expectedSlot < 0);
    }
}

TEST_F(ActorGamePlayersTest, AStoredSetupGivesItsLordColourToTheCampaignEntryOfItsSlot)
{
    CCampaignInfo* campaign = Profile().CreateCampaign();
    FillFour();
    PlayerSetup update = Slot(2);
    update.m_uLordColour = 9;
    update.m_uSlot = 0; // found by its member id, not by the slot byte
    EXPECT_TRUE(m_actor.UpdatePlayer(update));
    EXPECT_EQ(Bytes(Slot(2)), Bytes(update));
    EXPECT_EQ(campaign->m_aEntries[2].m_iColorIndex, 9);
    EXPECT_EQ(campaign->m_aEntries[0].m_iColorIndex, 1);
    EXPECT_EQ(m_notices, (std::vector<HeardNotice>{{NoticePlayerTableChanged, 0, 0}}));
}

TEST_F(ActorGamePlayersTest, ThePlayerCountLowersTeamsAboveItAndIsSentInEverySlot)
{
    FillFour();
    Slot(1).m_uTeam = 200; // negative as a signed byte: kept
    m_actor.SetPlayerCount(2);
    const uint8_t teams[] = {1, 200, 2, 2};
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(Slot(slot).m_uTeam, teams[slot]) << slot;
        EXPECT_EQ(Slot(slot).m_uPlayerCount, 2) << slot;
    }
    ExpectTableSent();
}

// A joining peer: the host's record arrives as the host's actor sends it.
class ActorGameCampaignTest : public ActorGamePlayersTest
{
protected:
    static constexpr int32_t kPeer = 12;

    void SetUp() override
    {
        ActorGamePlayersTest::SetUp();
        m_pSession->m_iLocalId = kPeer;
        m_pSession->m_bHost = false;
    }

    // The host (lord colour 1, team colour 2) with a campaign record adds itself and two
    // members; the peer's actor takes the slots the host sent. The bytes of the record the
    // host sent to the peer, taken from its packet 5.
    std::vector<uint8_t> JoinHost()
    {
        CActorGame host;
        CNetCommandManager net;
        auto session = std::make_unique<CRecordingSession>();
        CRecordingSession* sent = session.get();
        sent->m_iLocalId = kHost;
        net.SetSession(std::move(session));
        host.SetNetManager(&net);
        host.SetNoticeBoard(&m_board);
        host.SetProfile(std::make_unique<CProfile>(&m_manager));
        host.GetProfile()->SetLordColorIndex(1);
        host.GetProfile()->SetTeamColorIndex(2);
        CCampaignInfo* campaign = host.GetProfile()->CreateCampaign();
        campaign->m_aEntries[2].m_iColorIndex = 0;
        campaign->m_aEntries[2].m_iProfileValue = 3;
        campaign->m_aEntries[3].m_iExperience = 40;
        host.ResetPlayerSetups();
        for (int32_t member : {kHost, 11, kPeer})
            host.AddPlayer(member);
        m_actor.GetPlayerSetups() = host.GetPlayerSetups();

        const std::vector<SentPacket> packets = sent->OfType(CNetManager::PacketCampaignInfo);
        EXPECT_EQ(packets.size(), 3u);
        if (packets.empty() || packets.back().bytes.size() < 9)
            return {};
        EXPECT_EQ(packets.back().target, kPeer);
        return std::vector<uint8_t>(packets.back().bytes.begin() + 9, packets.back().bytes.end());
    }

    void Receive(const std::vector<uint8_t>& record)
    {
        m_pSession->m_sent.clear();
        m_actor.OnReceiveCampaignInfo(record.data(), static_cast<int32_t>(record.size()), 0);
    }
};

TEST_F(ActorGameCampaignTest, APeerWithOtherColoursPutsItsOwnIntoItsSlotAndEntry)
{
    const std::vector<uint8_t> record = JoinHost();
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(Slot(2).m_uLordColour, 0);
    EXPECT_EQ(Slot(2).m_uTeamColour, 3);
    // Colour 7 lies past the four entries: only the peer's own entry takes it.
    Profile().SetLordColorIndex(7);
    Profile().SetTeamColorIndex(1);
    Receive(record);

    const CCampaignInfo* campaign = Profile().GetCurrentCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->m_aEntries[2].m_iColorIndex, 7);
    EXPECT_EQ(campaign->m_aEntries[2].m_iProfileValue, 1);
    EXPECT_EQ(campaign->m_aEntries[0].m_iColorIndex, 1); // the host's entry as sent
    EXPECT_EQ(campaign->m_aEntries[0].m_iProfileValue, 2);
    EXPECT_EQ(campaign->m_aEntries[1].m_iColorIndex, -1);
    EXPECT_EQ(campaign->m_aEntries[3].m_iExperience, 40);
    EXPECT_EQ(Slot(2).m_uLordColour, 7);
    EXPECT_EQ(Slot(2).m_uTeamColour, 1);
    const std::vector<PlayerSetup> sent = m_pSession->SentSetups();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Bytes(sent[0]), Bytes(Slot(2)));
}

TEST_F(ActorGameCampaignTest, APeerWithTheSameColoursOrWithoutASlotSendsNothing)
{
    const std::vector<uint8_t> record = JoinHost();
    Profile().SetLordColorIndex(0);
    Profile().SetTeamColorIndex(3);
    Receive(record);
    EXPECT_TRUE(m_pSession->m_sent.empty());
    ASSERT_NE(Profile().GetCurrentCampaign(), nullptr);
    EXPECT_EQ(Profile().GetCurrentCampaign()->m_aEntries[2].m_iProfileValue, 3);
    EXPECT_EQ(m_asserts.Count(), 0u);

    m_pSession->m_iLocalId = 99;
    const auto before = Table();
    Receive(record);
    EXPECT_TRUE(m_asserts.Contains("OnReceiveCampaignInfo: Player not found"));
    EXPECT_TRUE(m_pSession->m_sent.empty());
    EXPECT_EQ(Table(), before);
    EXPECT_NE(Profile().GetCurrentCampaign(), nullptr); // the record itself is taken
}

TEST_F(ActorGamePlayersTest, ACampaignRecordTooLargeForItsBufferIsNotSent)
{
    CCampaignInfo* campaign = Profile().CreateCampaign();
    // 70000 completed quests of 8 bytes each pass the 512 KiB buffer.
    for (unsigned int quest = 0; quest < 70000; ++quest)
        campaign->m_aEntries[1].m_kCompletedQuests.Add({quest, 1});
    m_actor.AddPlayer(kHost);
    EXPECT_TRUE(m_pSession->OfType(CNetManager::PacketCampaignInfo).empty());
    EXPECT_TRUE(m_log.Contains("Campaign record not sent"));
    ExpectTableSent();
    EXPECT_EQ(Slot(0).m_iMemberId, kHost);
}
} // namespace
