// The numbered game notices that the game posts to its interface, and their parameter block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gnar
{
// Every game notice by number. The block of each: (first value, second value).
enum EGameNotice : int32_t
{
    NoticeReplayCharacterPicked = 0,    // (0, character id): a replay follows the clicked character
    NoticeUnnamed1 = 1,                 // no sender or listener known
    NoticeUnnamed2 = 2,                 // no sender or listener known
    NoticeGotoGameplayState = 3,        // (gameplay state 0..10, parameter; low byte a dungeon index)
    NoticeGameplayLock = 4,             // (1 locked or 0 unlocked, 0): cinema mode; zeros when play ends
    NoticeUnnamed5 = 5,                 // no sender or listener known
    NoticeMenuButtonEnable = 6,         // (side-bar button 0..5, enabled flag)
    NoticeTravelStarted = 7,            // (0, squad id): a squad starts travelling on the world map
    NoticeTravelEnded = 8,              // (0, squad id): a squad arrived on the world map
    NoticePlayStarted = 9,              // (0, 0): play started, the world map's points exist
    NoticeCharacterMenu = 10,           // (1 in the raid input mode else 0, character id): long right press
    NoticeCharacterMenuAny = 11,        // (1 from the info icons, character id)
    NoticeCharacterHover = 12,          // (0, hovered character id or 0)
    NoticeRoomMenu = 13,                // (parameter, room id)
    NoticeWorldMapPointMenu = 14,       // (-1, world-map point)
    NoticeCloseMenus = 15,              // (0, 0): close every floating menu
    NoticeAvatarCreated = 16,           // (dungeon index, character id): a dungeon lord's avatar exists
    NoticeSquadEnteredDungeon = 17,     // (dungeon index, squad id)
    NoticeWorkerCreated = 18,           // (dungeon index, character id): a worker of the local player
    NoticeOwnSquadSlotted = 19,         // (dungeon index, squad id): an own squad was put into a slot
    NoticeGroundMenu = 20,              // (cell index, dungeon index as a byte)
    NoticeRoomHighlight = 21,           // (highlight flag 0 or 1, room id)
    NoticeLimitedTrapCreated = 22,      // (1, trap id): a limited-use trap of the local player
    NoticeLadderAdded = 23,             // (0, prop id): a ladder of the local player's dungeon
    NoticePlayerTableChanged = 24,      // (0, 0): the game actor's player setups changed
    NoticeLordUpgradeBought = 25,       // (upgrade sheet id, player index as a byte)
    NoticeSkillPointsChanged = 26,      // (0, dungeon index)
    NoticeCraftAdded = 27,              // (0, craft order id): a craft order was queued
    NoticeCraftStarted = 28,            // (duration, craft order id)
    NoticeCraftStopped = 29,            // (value, craft order id): stopped or released
    NoticeCraftRemoved = 30,            // (value, craft order id): finished or cancelled
    NoticeBlinkLabel = 31,              // (side-bar label 0 tech points, 1 skill points, 2 squads, value)
    NoticePlayerLeft = 32,              // (member id of the player who left the session, 0)
    NoticeSquadSlotsChanged = 33,       // (squad slot count, dungeon index as a byte)
    NoticeSquadUnlockRequested = 34,    // (0, dungeon index as a byte)
    NoticeMonsterAdded = 35,            // (0, character id): spawned outside a cut scene, or changed sides
    NoticeMonsterRemoved = 36,          // (0, character id): marked for removal, or changed sides
    NoticeSquadMemberAdded = 37,        // (squad id, character id)
    NoticeSquadMemberRemoved = 38,      // (squad id, character id)
    NoticeSkillsChanged = 39,           // (block unused): the dungeon lord's base skills changed
    NoticeLeaveConstructionCamera = 40, // (0, 0): the construction camera returns
    NoticeRoomTypeAllowed = 41,         // (room type, -1 for the typeless entry; 0)

    GameNoticeCount = 42
};

// The block a notice carries: a signed 32-bit value, then a 16-bit value at offset 4 (notices
// that carry a byte there use its low byte). Owned by the poster, alive only during delivery.
struct NoticeParams
{
    int32_t m_iValue = 0;
    int16_t m_iId = 0;

    uint8_t GetByte() const { return static_cast<uint8_t>(m_iId); }
};
static_assert(offsetof(NoticeParams, m_iId) == 4 && sizeof(NoticeParams) == 8, "notice block layout");
} // namespace Gnar
