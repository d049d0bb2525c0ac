// Fuzz target of the game packet dispatch: a host and a peer driver and a stranger meet on the
// in-process session; each input piece is a packet that one of them sends to a member or to all,
// after which both drivers dispatch and step, so turns, commands, setups and campaign records of
// any shape reach the readers and the turn executor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetPlayerTable.h"
#include "Src/Net/NetSessionLoopback.h"
#include "Src/Net/NetWorldQuery.h"

namespace
{
using namespace Gnar;

// Slots that take what their sender may change, as the game actor does.
class CSlots : public INetPlayerTable
{
public:
    void ResetPlayerSetups() override { m_kSetups = {}; }
    void AddPlayer(int32_t memberId) override
    {
        for (PlayerSetup& setup : m_kSetups)
            if (setup.IsFree())
            {
                setup.m_iMemberId = memberId;
                return;
            }
    }
    void RemovePlayer(int32_t memberId) override
    {
        for (PlayerSetup& setup : m_kSetups)
            if (setup.m_iMemberId == memberId)
                setup = PlayerSetup();
    }
    bool ReceivePlayerSetup(const PlayerSetup& setup, int32_t senderId, bool senderIsHost) override
    {
        if (setup.m_uSlot >= kSlotCount)
            return false;
        PlayerSetup& slot = m_kSetups[setup.m_uSlot];
        if (!senderIsHost && (slot.m_iMemberId != senderId || setup.m_iMemberId != senderId))
            return false;
        slot = setup;
        return true;
    }
    void OnReceiveCampaignInfo(const uint8_t* data, int32_t length, int32_t) override
    {
        // Touch every byte handed over: the length must lie inside the packet.
        for (int32_t i = 0; i < length; ++i)
            m_uSum += data[i];
    }
    const PlayerSetup& GetPlayerSetup(int slot) const override
    {
        return m_kSetups[static_cast<size_t>(slot) % 4];
    }

private:
    std::array<PlayerSetup, kSlotCount> m_kSetups{};
    uint32_t m_uSum = 0;
};

// Member 2 owns the even ids, member 3 the odd ones.
class CWorld : public INetWorldQuery
{
public:
    bool FindCharacterDungeon(uint16_t id, uint8_t& dungeon) const override { return Owner(id, dungeon); }
    bool FindSquadDungeon(int16_t id, uint8_t& dungeon) const override { return Owner(id, dungeon); }
    bool FindTrapDungeon(uint16_t id, uint8_t& dungeon) const override { return Owner(id, dungeon); }

private:
    static bool Owner(int32_t id, uint8_t& dungeon)
    {
        dungeon = static_cast<uint8_t>(2 + (id & 1));
        return id < 1000;
    }
};

// A piece: one selector byte (bits 0-1 the sender: host, peer or stranger; bits 2-3 the target:
// all or member 1 to 3; bit 4 local copy; bits 5-7 the frame time in 25 ms), then the packet.
std::string Piece(uint8_t selector, const std::vector<uint8_t>& packet)
{
    std::string piece(1, static_cast<char>(selector));
    piece.append(packet.begin(), packet.end());
    return piece;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    CNetCommandRoomAction action;
    action.m_kData.m_uDungeon = 2;
    action.m_kData.m_iAction = 6;
    CNetCommandNetSyncFailure failure;
    std::vector<uint8_t> turnCommands;
    action.Write(turnCommands);
    failure.Write(turnCommands);
    NetSyncCrcs sums;
    sums.Add(NetSyncCrcs::SYNC_SQUAD, 3);
    PlayerSetup setup;
    setup.m_iMemberId = 2;
    setup.m_uSlot = 1;
    const uint8_t record[] = {1, 2, 3, 4};
    seeds.Add("orders", Fuzz::CPieces::Join({
                            Piece(0x01 | 0x04 | 0x40, CNetManager::MakeCommandPacket(action)),
                            Piece(0x01 | 0x04 | 0x40, CNetManager::MakeCommandPacket(failure)),
                            Piece(0x02 | 0x04 | 0x40, CNetManager::MakeCommandPacket(action)),
                        }));
    seeds.Add("host", Fuzz::CPieces::Join({
                          Piece(0x00 | 0x10 | 0x40, CNetManager::MakeTurnPacket(3, sums, turnCommands.data(),
                                                                                turnCommands.size())),
                          Piece(0x00 | 0x08, CNetManager::MakeCampaignInfoPacket(record, 4, 0)),
                          Piece(0x00 | 0x10, CNetManager::MakeReadyPacket(-1.0f)),
                          Piece(0x00 | 0x10, CNetManager::MakePlayerSetupPacket(setup)),
                      }));
    seeds.Add("peer", Fuzz::CPieces::Join({
                          Piece(0x01, CNetManager::MakeReadyPacket(1.0f)),
                          Piece(0x01, CNetManager::MakePlayerSetupPacket(setup)),
                          Piece(0x01, {8}),
                          Piece(0x02 | 0x40, CNetManager::MakeTurnPacket(9, sums, nullptr, 0)),
                      }));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

struct Member
{
    explicit Member(const std::shared_ptr<CNetSessionLoopback::Hub>& hub)
    {
        auto owned = std::make_unique<CNetSessionLoopback>(hub);
        session = owned.get();
        driver.SetSession(std::move(owned));
        driver.SetPlayerTable(&slots);
        driver.SetWorldQuery(&world);
    }
    CNetCommandManager driver;
    CSlots slots;
    CWorld world;
    CNetSessionLoopback* session = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::shared_ptr<CNetSessionLoopback::Hub> hub = CNetSessionLoopback::CreateHub();
    Member host(hub);
    Member peer(hub);
    CNetSessionLoopback stranger(hub);
    host.driver.CreateSession();
    peer.driver.JoinSession("127.0.0.1");
    stranger.Join(CNetManager::kJoinPort, "127.0.0.1", CNetManager::kHostPort);
    host.driver.RecordMemberDungeon(2, 2);
    host.driver.RecordMemberDungeon(3, 3);
    CNetSession* senders[3] = {host.session, peer.session, &stranger};
    const int32_t targets[4] = {CNetSession::kAllMembers, 1, 2, 3};

    Fuzz::CPieces pieces(data, size);
    std::string_view piece;
    while (pieces.Next(piece))
    {
        if (piece.empty())
            continue;
        const uint8_t selector = static_cast<uint8_t>(piece[0]);
        CNetSession* sender = senders[(selector & 3) % 3];
        const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data() + 1);
        sender->Send(targets[(selector >> 2) & 3], bytes, piece.size() - 1, (selector & 0x10) != 0);
        const float ms = static_cast<float>(selector >> 5) * 25.0f;
        host.driver.Update(ms);
        peer.driver.Update(ms);
        NetSessionMessage ignored;
        while (stranger.Poll(ignored))
        {
        }
    }
    return 0;
}
