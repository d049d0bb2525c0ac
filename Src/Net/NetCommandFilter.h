// CNetCommandFilter: the host's check of one command a member sent for the next turn. A command
// is exactly its code and its record; a peer may not start or quit the game, set player slots or
// remove a player's units, and may name only its own dungeon and the characters, squads and traps
// in it. What fails is dropped with a log line and never reaches a turn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gnar
{
class INetWorldQuery;

class CNetCommandFilter
{
public:
    struct Sender
    {
        int32_t m_iMemberId = 0;
        bool m_bIsHost = false;
        // The dungeon the member plays, when one was recorded for it.
        bool m_bHasDungeon = false;
        uint8_t m_uDungeon = 0;
    };

    // world: answers who owns a character, squad or trap; null checks only the form.
    explicit CNetCommandFilter(const INetWorldQuery* world) : m_pWorld(world) {}

    // The bytes after the packet's type byte: one code and its record.
    bool Accept(const uint8_t* command, size_t size, const Sender& sender) const;

private:
    const INetWorldQuery* m_pWorld;
};
} // namespace Gnar
