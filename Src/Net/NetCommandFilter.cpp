// The host's check of a member's command: its form, the codes only the host issues, and the
// objects it names.
#include "Src/Net/NetCommandFilter.h"

#include "Common/Logger.h"
#include "Src/Net/NetCommands.h"
#include "Src/Net/NetWorldQuery.h"

namespace Gnar
{
namespace
{
// Start scenario, player slot, quit and the removal of a leaver's units.
bool IsHostOnly(int32_t code)
{
    // The records of these four codes have no Claim, so the ownership step would find nothing to
    // refuse in them; this list is what stops them for a member that is not the host.
    return code == 0 || code == 1 || code == 28 || code == 34;
}

// Checks each object a record names against the sender's dungeon; remembers the first refusal.
class COwnershipClaim : public INetCommandClaim
{
public:
    // Both arguments are kept by reference, so a claim must not outlive them; Accept builds one on
    // the stack for a single command.
    COwnershipClaim(const INetWorldQuery& world, const CNetCommandFilter::Sender& sender)
        : m_rWorld(world), m_rSender(sender)
    {
    }

    void Dungeon(uint8_t dungeon) override
    {
        // Dungeon has no number for "none": 0 is compared like any other.
        if (!IsOwn(dungeon))
            Refuse("dungeon", dungeon);
    }
    void Character(uint16_t characterId) override
    {
        uint8_t dungeon = 0;
        // A failed lookup refuses the object too, and it skips IsOwn, so the initial 0 is not
        // mistaken for dungeon 0.
        if (characterId != 0 && !(m_rWorld.FindCharacterDungeon(characterId, dungeon) && IsOwn(dungeon)))
            Refuse("character", characterId);
    }
    void Squad(int16_t squadId) override
    {
        uint8_t dungeon = 0;
        // Squad 0 is looked up like any other; only negative ids pass unchecked.
        if (squadId >= 0 && !(m_rWorld.FindSquadDungeon(squadId, dungeon) && IsOwn(dungeon)))
            Refuse("squad", squadId);
    }
    void Trap(uint16_t trapId) override
    {
        uint8_t dungeon = 0;
        if (trapId != 0 && !(m_rWorld.FindTrapDungeon(trapId, dungeon) && IsOwn(dungeon)))
            Refuse("trap", trapId);
    }

    // The first refused object: its kind ("dungeon", "character" ...) and number; null when none.
    const char* GetRefusedKind() const { return m_pRefusedKind; }
    int32_t GetRefusedValue() const { return m_iRefusedValue; }

private:
    // Without a recorded dungeon a sender owns nothing, so its default m_uDungeon of 0 does not
    // match the objects of dungeon 0.
    bool IsOwn(uint8_t dungeon) const { return m_rSender.m_bHasDungeon && dungeon == m_rSender.m_uDungeon; }
    void Refuse(const char* kind, int32_t value)
    {
        // A record can claim two objects. If code 18 names a foreign character and a foreign
        // squad, the character is claimed first and is the one logged.
        if (m_pRefusedKind)
            return;
        m_pRefusedKind = kind;
        m_iRefusedValue = value;
    }

    const INetWorldQuery& m_rWorld;
    const CNetCommandFilter::Sender& m_rSender;
    // This pointer is also the refusal flag. The value cannot serve as one, since a refused
    // dungeon may be number 0.
    const char* m_pRefusedKind = nullptr;
    int32_t m_iRefusedValue = 0;
};
} // namespace

bool CNetCommandFilter::Accept(const uint8_t* command, size_t size, const Sender& sender) const
{
    if (!command || size == 0)
    {
        LogMessage(LOG_POS, "Command packet from member %d holds no command: dropped", sender.m_iMemberId);
        return false;
    }
    const int32_t code = command[0];
    const size_t recordSize = GetNetCommandRecordSize(code);
    if (recordSize == 0)
    {
        LogMessage(LOG_POS, "Command %d from member %d: unknown code, dropped", code, sender.m_iMemberId);
        return false;
    }
    // The code byte is not part of the record: code 12 has a 4-byte record, so size must be 5.
    // ClaimNetCommand takes no length, so this check is what guarantees it enough bytes to decode.
    if (size - 1 != recordSize)
    {
        LogMessage(LOG_POS, "Command %d from member %d: %zu record bytes where it needs %zu, dropped", code,
                   sender.m_iMemberId, size - 1, recordSize);
        return false;
    }
    // The host skips the code and ownership checks, but its commands must still have the right
    // form.
    if (sender.m_bIsHost)
        return true;
    if (IsHostOnly(code))
    {
        LogMessage(LOG_POS, "Command %d from member %d: only the host issues it, dropped", code,
                   sender.m_iMemberId);
        return false;
    }
    if (!m_pWorld)
        return true;
    COwnershipClaim claim(*m_pWorld, sender);
    ClaimNetCommand(code, command + 1, claim);
    if (claim.GetRefusedKind())
    {
        LogMessage(LOG_POS, "Command %d from member %d names %s %d, which is not its own: dropped", code,
                   sender.m_iMemberId, claim.GetRefusedKind(), claim.GetRefusedValue());
        return false;
    }
    return true;
}
} // namespace Gnar
