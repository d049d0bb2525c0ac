// Test pieces of the lockstep driver: a player table and a world that record what the driver
// asks of them, commands that record the turn and bytes they execute with, and a mesh of drivers
// that meet on one in-process hub and step frame by frame.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Src/Game/GameNotice.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetPlayerTable.h"
#include "Src/Net/NetSessionLoopback.h"
#include "Src/Net/NetWorldQuery.h"

namespace NetTest
{
using namespace Gnar;

class CFakePlayerTable : public INetPlayerTable
{
public:
    struct Received
    {
        PlayerSetup m_kSetup;
        int32_t m_iSender = 0;
        bool m_bFromHost = false;
    };
    struct Campaign
    {
        std::vector<uint8_t> m_kBytes;
        int32_t m_iValue = 0;
    };

    void ResetPlayerSetups() override
    {
        ++m_iResets;
        m_kSetups = {};
        for (PlayerSetup& setup : m_kSetups)
            setup.m_uTeamColour = PlayerSetup::kNoColour;
    }
    void AddPlayer(int32_t memberId) override { m_kAdded.push_back(memberId); }
    void RemovePlayer(int32_t memberId) override { m_kRemoved.push_back(memberId); }
    bool ReceivePlayerSetup(const PlayerSetup& setup, int32_t senderId, bool senderIsHost) override
    {
        m_kReceived.push_back({setup, senderId, senderIsHost});
        return m_bAccept;
    }
    void OnReceiveCampaignInfo(const uint8_t* data, int32_t length, int32_t value) override
    {
        m_kCampaigns.push_back({std::vector<uint8_t>(data, data + length), value});
    }
    const PlayerSetup& GetPlayerSetup(int slot) const override
    {
        return m_kSetups.at(static_cast<size_t>(slot));
    }

    std::array<PlayerSetup, kSlotCount> m_kSetups{};
    int m_iResets = 0;
    bool m_bAccept = true;
    std::vector<int32_t> m_kAdded;
    std::vector<int32_t> m_kRemoved;
    std::vector<Received> m_kReceived;
    std::vector<Campaign> m_kCampaigns;
};

// Who owns which character, squad and trap.
class CFakeWorld : public INetWorldQuery
{
public:
    bool FindCharacterDungeon(uint16_t id, uint8_t& dungeon) const override
    {
        return Find(m_kCharacters, id, dungeon);
    }
    bool FindSquadDungeon(int16_t id, uint8_t& dungeon) const override
    {
        return Find(m_kSquads, id, dungeon);
    }
    bool FindTrapDungeon(uint16_t id, uint8_t& dungeon) const override { return Find(m_kTraps, id, dungeon); }

    std::map<int32_t, uint8_t> m_kCharacters;
    std::map<int32_t, uint8_t> m_kSquads;
    std::map<int32_t, uint8_t> m_kTraps;

private:
    static bool Find(const std::map<int32_t, uint8_t>& owners, int32_t id, uint8_t& dungeon)
    {
        const auto found = owners.find(id);
        if (found == owners.end())
            return false;
        dungeon = found->second;
        return true;
    }
};

// One execution: the turn the driver was in and the command's wire bytes.
struct Executed
{
    int32_t m_iTurn = 0;
    std::vector<uint8_t> m_kBytes;
    bool operator==(const Executed& other) const
    {
        return m_iTurn == other.m_iTurn && m_kBytes == other.m_kBytes;
    }
};

template <typename TCommand> class CRecordingCommand : public TCommand
{
public:
    explicit CRecordingCommand(std::vector<Executed>& log) : m_rLog(log) {}
    bool Execute() override
    {
        Executed executed;
        executed.m_iTurn = this->GetOwner() ? this->GetOwner()->GetCurrentTurn() : -1;
        this->Write(executed.m_kBytes);
        m_rLog.push_back(executed);
        return true;
    }

private:
    std::vector<Executed>& m_rLog;
};

// Drivers on one session: member 0 hosts, the others join in order (on the in-process hub unless
// a derived mesh brings other sessions). Each step adds the step number
// to the sums, so peers that step alike agree; a peer's extra step work goes in m_fnOnStep.
class CNetMesh
{
public:
    struct Peer
    {
        CNetCommandManager m_kDriver;
        CFakePlayerTable m_kTable;
        CNetSession* m_pSession = nullptr;
        std::vector<Executed> m_kExecuted;
        std::function<void(Peer& peer)> m_fnOnStep;
        int m_iSkips = 0;
        int m_iCutSceneStops = 0;
        std::vector<std::pair<int, int32_t>> m_kNotices;
    };

    // Members on the in-process hub.
    explicit CNetMesh(int count)
    {
        for (int i = 0; i < count; ++i)
            AddPeer(std::make_unique<CNetSessionLoopback>(m_pHub));
    }
    virtual ~CNetMesh() = default;
    CNetMesh(const CNetMesh&) = delete;
    CNetMesh& operator=(const CNetMesh&) = delete;

    Peer& AddPeer(std::unique_ptr<CNetSession> session)
    {
        m_kPeers.push_back(std::make_unique<Peer>());
        Peer& peer = *m_kPeers.back();
        peer.m_pSession = session.get();
        peer.m_kDriver.SetSession(std::move(session));
        peer.m_kDriver.SetPlayerTable(&peer.m_kTable);
        peer.m_kDriver.SetStepFunction(
            [&peer](float)
            {
                NetSyncCrcs& sums = peer.m_kDriver.GetCurrentSums();
                sums.Add(NetSyncCrcs::SYNC_CHARACTER, peer.m_kDriver.GetStepCount());
                if (peer.m_fnOnStep)
                    peer.m_fnOnStep(peer);
            });
        NetManagerHooks& hooks = peer.m_kDriver.GetHooks();
        const std::string name = "Peer" + std::to_string(m_kPeers.size() - 1);
        hooks.m_fnPlayerName = [name] { return name; };
        hooks.m_fnSkipLoading = [&peer] { ++peer.m_iSkips; };
        hooks.m_fnStopCutScene = [&peer] { ++peer.m_iCutSceneStops; };
        hooks.m_fnDeliverNotice = [&peer](int notice, const NoticeParams& params)
        { peer.m_kNotices.emplace_back(notice, params.m_iValue); };
        Record<CNetCommandRoomBuildRequest>(peer);
        Record<CNetCommandRoomAction>(peer);
        Record<CNetCommandKillAllFromDungeon>(peer);
        return peer;
    }

    // Member 0 hosts; every other joins; one frame of no time lets all hear of all.
    virtual void Connect()
    {
        Host().m_kDriver.CreateSession();
        for (size_t i = 1; i < m_kPeers.size(); ++i)
            m_kPeers[i]->m_kDriver.JoinSession("127.0.0.1");
        Frame(0.0f);
    }
    // Frames of no time until every packet sent has arrived (at once on the hub).
    virtual void Settle() { Frame(0.0f); }
    // Every member takes what arrived, without a step, until done holds (on the hub the first
    // round has everything).
    virtual void Deliver(const std::function<bool()>& done)
    {
        (void)done;
        DispatchAll();
    }
    void DispatchAll()
    {
        for (const std::unique_ptr<Peer>& peer : m_kPeers)
            peer->m_kDriver.DispatchMessages();
    }

    void Frame(float ms)
    {
        BeforeFrame();
        for (const std::unique_ptr<Peer>& peer : m_kPeers)
            peer->m_kDriver.Update(ms);
    }
    void Frames(int count, float ms = 51.0f)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }

    Peer& Host() { return *m_kPeers.front(); }
    Peer& operator[](size_t i) { return *m_kPeers.at(i); }
    size_t Size() const { return m_kPeers.size(); }
    int32_t MemberId(size_t i) const { return m_kPeers.at(i)->m_kDriver.GetLocalMemberId(); }

protected:
    // Meshes on other sessions add their peers themselves.
    CNetMesh() = default;
    virtual void BeforeFrame() {}

private:
    template <typename TCommand> static void Record(Peer& peer)
    {
        peer.m_kDriver.ReplacePrototype(TCommand::kCode,
                                        std::make_unique<CRecordingCommand<TCommand>>(peer.m_kExecuted));
    }

    std::shared_ptr<CNetSessionLoopback::Hub> m_pHub = CNetSessionLoopback::CreateHub();
    std::vector<std::unique_ptr<Peer>> m_kPeers;
};
} // namespace NetTest
