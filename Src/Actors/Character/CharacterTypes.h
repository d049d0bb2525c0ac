// The enumerations of a unit: its kind, its job, the bits of its status word with their masks,
// and the interests its decisions weigh. Scripts see the same values in their tables.
#pragma once

#include <cstdint>

namespace Gnar
{
struct ECharacterType
{
    enum Type : int32_t
    {
        Avatar = 1,
        Worker = 2,
        Monster = 3,
        Hero = 4,
        NPC = 5,
        Boss = 6,
        MiniBoss = 7,
    };
};

struct EJobType
{
    enum Type : int32_t
    {
        Tank = 1,
        DPS = 2,
        Healer = 3,
    };
};

struct EFactionType
{
    enum Type : int32_t
    {
        Minion = 1,
        Blooded = 2,
        Demonic = 3,
        Undead = 4,
    };
};

struct ECharacterStatus
{
    enum Type : uint32_t
    {
        Moving = 0x1,
        Digging = 0x2,
        Fighting = 0x4,
        Limbo = 0x8,
        Dead = 0x10,
        Hidden = 0x20,
        MustCenter = 0x40,
        HoldingTool = 0x80,
        HoldingBag = 0x100,
        MarkPrison = 0x200,
        MarkTraining = 0x400,
        MarkTorture = 0x800,
        MarkExtract = 0x1000,
        Striking = 0x2000,
        SPHImmune = 0x4000,
        Untouchable = 0x8000,
        Ordered = 0x10000,
        CombatOrdered = 0x20000,
        Busy = 0x40000,
        NonAttackable = 0x80000,
        Neutral = 0x100000,
        NotInFormation = 0x200000,
        Dying = 0x400000,
        Prisoner = 0x800000,
        FightingProp = 0x1000000,
        FreshlyTeleported = 0x2000000,
        // Limbo, Dead, Dying, Prisoner: a unit no rule counts as alive.
        DeadMask = 0xC00018,
        // DeadMask and Busy: a unit the player cannot order.
        CannotOrderMask = 0xC40018,
        // The player's marks.
        MarkMask = 0x1E00,
        // The bits cleared at death: Moving, Digging, Fighting, MustCenter, HoldingTool,
        // HoldingBag, Striking, Untouchable, Ordered, Busy.
        DeathMask = 0x5A1C7,
    };
};

static_assert(ECharacterStatus::DeadMask == (ECharacterStatus::Limbo | ECharacterStatus::Dead |
                                             ECharacterStatus::Dying | ECharacterStatus::Prisoner),
              "the dead mask");
static_assert(ECharacterStatus::CannotOrderMask == (ECharacterStatus::DeadMask | ECharacterStatus::Busy),
              "the mask of units that take no order");
static_assert(ECharacterStatus::MarkMask == (ECharacterStatus::MarkPrison | ECharacterStatus::MarkTraining |
                                             ECharacterStatus::MarkTorture | ECharacterStatus::MarkExtract),
              "the marks");
static_assert(ECharacterStatus::DeathMask ==
                  (ECharacterStatus::Moving | ECharacterStatus::Digging | ECharacterStatus::Fighting |
                   ECharacterStatus::MustCenter | ECharacterStatus::HoldingTool |
                   ECharacterStatus::HoldingBag | ECharacterStatus::Striking | ECharacterStatus::Untouchable |
                   ECharacterStatus::Ordered | ECharacterStatus::Busy),
              "the bits death clears");

struct EInterest
{
    enum Type : int32_t
    {
        Attack = 1,
        Patrol = 2,
        Guard = 3,
        Build = 4,
        Repair = 5,
        Loaf = 6,
        StealGold = 7,
        Leave = 8,
        Work = 9,
        Use = 10,
        Transport = 11,
        Deactivation = 12,
        GuardDL = 13,
    };
};
} // namespace Gnar
