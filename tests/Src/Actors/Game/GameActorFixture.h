// A fixture for the game actor and its states: the sample sheets, a profile on them, and the
// actor wired to a lockstep driver over a session that records every packet, a notice board
// that counts the notices it hears and a GUI actor of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/Profile.h"
#include "Src/Game/ProfileTestSupport.h"
#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetSession.h"
#include "Support/AssertCapture.h"

namespace GameActorTest
{
// One packet as it was handed to the session.
struct SentPacket
{
    int32_t target = 0;
    std::vector<uint8_t> bytes;
    bool localCopy = false;
};

// A session that is always active and keeps what it is asked to send.
class CRecordingSession : public Gnar::CNetSession
{
public:
    bool Poll(Gnar::NetSessionMessage& message) override
    {
        if (m_inbox.empty())
            return false;
        message = m_inbox.front();
        m_inbox.erase(m_inbox.begin());
        return true;
    }
    bool Send(int32_t target, const uint8_t* data, size_t size, bool localCopy) override
    {
        m_sent.push_back({target, std::vector<uint8_t>(data, data + size), localCopy});
        return true;
    }
    bool HasActiveManager() const override { return true; }
    int32_t GetLocalMemberId() const override { return m_iLocalId; }
    bool IsHostMode() const override { return m_bHost; }
    std::string GetMemberName(int32_t) const override { return {}; }
    void SetPlayerName(const std::string&) override {}
    void SetConnectionTimeoutMs(uint32_t) override {}
    void SetAdmissionOpen(bool open) override { m_bAdmissionOpen = open; }
    void Stop() override {}
    bool Host(uint16_t) override { return true; }
    bool Join(uint16_t, const std::string&, uint16_t) override { return true; }
    bool HostWithAlias(uint16_t, const std::string&, const std::string&, uint16_t) override { return true; }
    bool JoinByAlias(uint16_t, const std::string&, const std::string&, uint16_t) override { return true; }

    // The sent packets of one game packet type, in order.
    std::vector<SentPacket> OfType(uint8_t type) const
    {
        std::vector<SentPacket> packets;
        for (const SentPacket& packet : m_sent)
            if (!packet.bytes.empty() && packet.bytes[0] == type)
                packets.push_back(packet);
        return packets;
    }
    // The player setups sent as packets 6, in order.
    std::vector<Gnar::PlayerSetup> SentSetups() const
    {
        std::vector<Gnar::PlayerSetup> setups;
        for (const SentPacket& packet : OfType(Gnar::CNetManager::PacketPlayerSetup))
        {
            Gnar::PlayerSetup setup;
            if (packet.bytes.size() == 1 + Gnar::PlayerSetup::kWireSize)
                setup.Read(packet.bytes.data() + 1);
            setups.push_back(setup);
        }
        return setups;
    }

    // What the driver polls next, in order.
    std::vector<Gnar::NetSessionMessage> m_inbox;
    std::vector<SentPacket> m_sent;
    int32_t m_iLocalId = 1;
    bool m_bHost = true;
    // The admission the game last asked for.
    bool m_bAdmissionOpen = true;
};

// The 52 bytes of a setup.
inline std::array<uint8_t, Gnar::PlayerSetup::kWireSize> Bytes(const Gnar::PlayerSetup& setup)
{
    std::array<uint8_t, Gnar::PlayerSetup::kWireSize> bytes{};
    setup.Write(bytes.data());
    return bytes;
}

// A taken slot of a member with its slot index, team and colours.
inline Gnar::PlayerSetup Taken(int32_t member, uint8_t slot, uint8_t teamColour, uint8_t lordColour = 0)
{
    Gnar::PlayerSetup setup;
    setup.m_iMemberId = member;
    setup.m_uSlot = slot;
    setup.m_uTeam = static_cast<uint8_t>(slot + 1);
    setup.m_uTeamColour = teamColour;
    setup.m_uLordColour = lordColour;
    return setup;
}

// One notice as a listener heard it.
struct HeardNotice
{
    int notice = 0;
    int32_t value = 0;
    int16_t id = 0;
    bool operator==(const HeardNotice&) const = default;
};

class CNoticeRecorder : public Gnar::NoticeListener
{
public:
    CNoticeRecorder(int notice, std::vector<HeardNotice>& heard) : m_notice(notice), m_heard(heard) {}
    bool Notify(const Gnar::NoticeParams* params) override
    {
        m_heard.push_back({m_notice, params->m_iValue, params->m_iId});
        return false;
    }

private:
    int m_notice;
    std::vector<HeardNotice>& m_heard;
};

class CGameActorTest : public ProfileSheets::CProfileSheetsTest
{
protected:
    void SetUp() override
    {
        ProfileSheets::CProfileSheetsTest::SetUp();
        auto session = std::make_unique<CRecordingSession>();
        m_pSession = session.get();
        m_net.SetSession(std::move(session));
        for (int notice :
             {Gnar::NoticePlayerTableChanged, Gnar::NoticeLordUpgradeBought, Gnar::NoticeGameplayLock})
        {
            m_listeners.push_back(std::make_unique<CNoticeRecorder>(notice, m_notices));
            m_board.Register(notice, m_listeners.back().get());
        }
        m_actor.SetNetManager(&m_net);
        m_actor.SetNoticeBoard(&m_board);
        m_actor.SetGuiActor(&m_gui);
        m_actor.SetProfile(std::make_unique<Gnar::CProfile>(&m_manager));
        m_actor.ResetPlayerSetups();
    }

    void TearDown() override
    {
        for (const auto& listener : m_listeners)
            m_board.Unregister(listener.get());
    }

    Gnar::CProfile& Profile() { return *m_actor.GetProfile(); }
    Gnar::PlayerSetup& Slot(int slot) { return m_actor.GetPlayerSetups()[static_cast<size_t>(slot)]; }

    Gnar::CNetCommandManager m_net;
    CRecordingSession* m_pSession = nullptr;
    Gnar::CNoticeBoard m_board;
    std::vector<std::unique_ptr<Gnar::NoticeListener>> m_listeners;
    std::vector<HeardNotice> m_notices;
    Gnar::CActorGui m_gui;
    Gnar::CActorGame m_actor;
    Common::CAssertCapture m_asserts;
};
} // namespace GameActorTest
