// INetPlayerTable: the four player slots of the current match as the lockstep driver reaches
// them. The game actor holds them; the driver resets them when a session starts, adds and
// removes members as they join and leave, and hands on the setups and campaign records that
// arrive as packets.
#pragma once

#include <cstdint>

#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
class INetPlayerTable
{
public:
    static constexpr int kSlotCount = 4;

    virtual ~INetPlayerTable() = default;

    // Every slot back to zeros, team colour 255.
    virtual void ResetPlayerSetups() = 0;
    // The host gives a joining member a free slot and sends it every setup and the campaign
    // record.
    virtual void AddPlayer(int32_t memberId) = 0;
    // A member left: the slots after its own move down.
    virtual void RemovePlayer(int32_t memberId) = 0;
    // A setup that arrived from a member; the sender may change only its own slot, the host
    // any. False when it was refused.
    virtual bool ReceivePlayerSetup(const PlayerSetup& setup, int32_t senderId, bool senderIsHost) = 0;
    // The host's campaign record, on a joining peer.
    virtual void OnReceiveCampaignInfo(const uint8_t* data, int32_t length, int32_t value) = 0;
    // Slot 0 to 3.
    virtual const PlayerSetup& GetPlayerSetup(int slot) const = 0;
};
} // namespace Gnar
