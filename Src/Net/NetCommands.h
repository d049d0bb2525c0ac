// The 35 commands of the game and their data records, by type code. Each record lists its
// fields at the offsets of its 32-bit layout; the bytes between them travel as 0. A record that
// names a dungeon, character, squad or trap which the issuing player must own hands them to a
// claim (Claim), so that the host can refuse a peer's order for another player's objects.
#pragma once

#include <cstdint>

#include "Src/Net/NetCommandBase.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
class CHallBuildRequest;
class CRoomBuildRequest;

// Code 0.
struct CNetCommandStartScenarioData
{
    static constexpr size_t kSize = 20;
    uint32_t m_uScenarioId = 0;
    uint32_t m_uSeed = 0;
    uint8_t m_uRecordReplay = 0;
    int32_t m_iDifficulty = 0;
    uint8_t m_uCampaign = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uScenarioId);
        visit(4, m_uSeed);
        visit(8, m_uRecordReplay);
        visit(12, m_iDifficulty);
        visit(16, m_uCampaign);
    }
};

// Code 1: a whole player slot record.
struct CNetCommandUpdatePlayerSetupData
{
    static constexpr size_t kSize = PlayerSetup::kWireSize;
    PlayerSetup m_kSetup;
    template <typename V> constexpr void Visit(V& visit) { visit.Record(m_kSetup); }
};

// Code 2.
struct CNetCommandClickActionData
{
    static constexpr size_t kSize = 14;
    uint16_t m_uCharacterId = 0;
    uint8_t m_uDungeon = 0;
    int16_t m_iOrderKind = 0;
    int16_t m_iRoomId = 0;
    uint16_t m_uPropId = 0;
    int16_t m_iCellX = 0;
    int16_t m_iCellY = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(2, m_uDungeon);
        visit(4, m_iOrderKind);
        visit(6, m_iRoomId);
        visit(8, m_uPropId);
        visit(10, m_iCellX);
        visit(12, m_iCellY);
    }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 3.
struct CNetCommandButtonActionData
{
    static constexpr size_t kSize = 8;
    uint16_t m_uCharacterId = 0;
    int32_t m_iCommand = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(4, m_iCommand);
    }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 4.
struct CNetCommandCancelActionData
{
    static constexpr size_t kSize = 2;
    uint16_t m_uCharacterId = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uCharacterId); }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 5.
struct CNetCommandMarkActionData
{
    static constexpr size_t kSize = 8;
    uint16_t m_uCharacterId = 0;
    int32_t m_iMarkBits = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(4, m_iMarkBits);
    }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 6.
struct CNetCommandSpellActionData
{
    static constexpr size_t kSize = 16;
    uint8_t m_uDungeon = 0;
    uint16_t m_uCharacterId = 0;
    int32_t m_iSpell = 0;
    int32_t m_iFirstArgument = 0;
    int32_t m_iSecondArgument = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_uCharacterId);
        visit(4, m_iSpell);
        visit(8, m_iFirstArgument);
        visit(12, m_iSecondArgument);
    }
    template <typename C> void Claim(C& claim) const
    {
        claim.Dungeon(m_uDungeon);
        claim.Character(m_uCharacterId);
    }
};

// Code 7.
struct CNetCommandEquipActionData
{
    static constexpr size_t kSize = 12;
    uint16_t m_uCharacterId = 0;
    int32_t m_iLevel = 0;
    uint8_t m_uWeapon = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(4, m_iLevel);
        visit(8, m_uWeapon);
    }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 8.
struct CNetCommandSquadActionData
{
    static constexpr size_t kSize = 4;
    int16_t m_iSquadId = 0;
    uint8_t m_uRoomType = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_iSquadId);
        visit(2, m_uRoomType);
    }
    template <typename C> void Claim(C& claim) const { claim.Squad(m_iSquadId); }
};

// Code 9.
struct CNetCommandUsePotionData
{
    static constexpr size_t kSize = 8;
    uint8_t m_uDungeon = 0;
    int32_t m_iPotionSlot = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(4, m_iPotionSlot);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 10.
struct CNetCommandHallBuildRequestData
{
    static constexpr size_t kSize = 20;
    uint8_t m_uDungeon = 0;
    int32_t m_iStartCell = 0;
    int32_t m_iEndCell = 0;
    int32_t m_iDirectionX = 0;
    int32_t m_iDirectionY = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(4, m_iStartCell);
        visit(8, m_iEndCell);
        visit(12, m_iDirectionX);
        visit(16, m_iDirectionY);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 11.
struct CNetCommandRoomBuildRequestData
{
    static constexpr size_t kSize = 16;
    uint8_t m_uDungeon = 0;
    int32_t m_iOriginCell = 0;
    int32_t m_iAngle = 0;
    int32_t m_iRoomIndex = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(4, m_iOriginCell);
        visit(8, m_iAngle);
        visit(12, m_iRoomIndex);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 12.
struct CNetCommandRepairRoomData
{
    static constexpr size_t kSize = 4;
    uint8_t m_uDungeon = 0;
    int16_t m_iRoomId = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_iRoomId);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 13.
struct CNetCommandSacrificeData
{
    static constexpr size_t kSize = 6;
    uint8_t m_uDungeon = 0;
    int16_t m_iArgument = 0;
    uint16_t m_uCharacterId = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_iArgument);
        visit(4, m_uCharacterId);
    }
    template <typename C> void Claim(C& claim) const
    {
        claim.Dungeon(m_uDungeon);
        claim.Character(m_uCharacterId);
    }
};

// Code 14.
struct CNetCommandWorkRoomData
{
    static constexpr size_t kSize = 6;
    uint8_t m_uDungeon = 0;
    int16_t m_iRoomId = 0;
    uint8_t m_uStart = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_iRoomId);
        visit(4, m_uStart);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 15.
struct CNetCommandRoomActionData
{
    static constexpr size_t kSize = 16;
    uint8_t m_uDungeon = 0;
    int16_t m_iRoomId = 0;
    int32_t m_iAction = 0;
    int32_t m_iFirstArgument = 0;
    int32_t m_iSecondArgument = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_iRoomId);
        visit(4, m_iAction);
        visit(8, m_iFirstArgument);
        visit(12, m_iSecondArgument);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 16.
struct CNetCommandCancelCraftData
{
    static constexpr size_t kSize = 4;
    uint8_t m_uDungeon = 0;
    uint16_t m_uCraftId = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(2, m_uCraftId);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 17.
struct CNetCommandAddSquadData
{
    static constexpr size_t kSize = 8;
    uint16_t m_uCharacterId = 0;
    int16_t m_iSquadId = 0;
    int32_t m_iSquadKind = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(2, m_iSquadId);
        visit(4, m_iSquadKind);
    }
    template <typename C> void Claim(C& claim) const
    {
        claim.Character(m_uCharacterId);
        claim.Squad(m_iSquadId);
    }
};

// Code 18.
struct CNetCommandRemoveFromSquadData
{
    static constexpr size_t kSize = 4;
    uint16_t m_uCharacterId = 0;
    int16_t m_iSquadId = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(2, m_iSquadId);
    }
    template <typename C> void Claim(C& claim) const
    {
        claim.Character(m_uCharacterId);
        claim.Squad(m_iSquadId);
    }
};

// Code 19.
struct CNetCommandSendRaidSquadData
{
    static constexpr size_t kSize = 8;
    int16_t m_iSquadId = 0;
    int32_t m_iPointIndex = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_iSquadId);
        visit(4, m_iPointIndex);
    }
    template <typename C> void Claim(C& claim) const { claim.Squad(m_iSquadId); }
};

// Code 20.
struct CNetCommandSetSquadSkillData
{
    static constexpr size_t kSize = 8;
    int16_t m_iSquadId = 0;
    int32_t m_iSkill = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_iSquadId);
        visit(4, m_iSkill);
    }
    template <typename C> void Claim(C& claim) const { claim.Squad(m_iSquadId); }
};

// Code 21.
struct CNetCommandSetSquadBaseMarkData
{
    static constexpr size_t kSize = 8;
    int16_t m_iSquadId = 0;
    int32_t m_iBaseMark = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_iSquadId);
        visit(4, m_iBaseMark);
    }
    template <typename C> void Claim(C& claim) const { claim.Squad(m_iSquadId); }
};

// Code 22.
struct CNetCommandUnlockPackageData
{
    static constexpr size_t kSize = 4;
    uint8_t m_uDungeon = 0;
    uint8_t m_uTier = 0;
    uint8_t m_uKind = 0;
    uint8_t m_uIndex = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(1, m_uTier);
        visit(2, m_uKind);
        visit(3, m_uIndex);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 23.
struct CNetCommandUnlockSquadData
{
    static constexpr size_t kSize = 8;
    uint8_t m_uDungeon = 0;
    int32_t m_iPrice = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(4, m_iPrice);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 24.
struct CNetCommandUpgradeDLData
{
    static constexpr size_t kSize = 8;
    uint8_t m_uDungeon = 0;
    int32_t m_iUpgradeSheetId = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(4, m_iUpgradeSheetId);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 25.
struct CNetCommandDestroyTrapData
{
    static constexpr size_t kSize = 2;
    uint16_t m_uTrapId = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uTrapId); }
    template <typename C> void Claim(C& claim) const { claim.Trap(m_uTrapId); }
};

// Code 26.
struct CNetCommandSetDefaultInterestData
{
    static constexpr size_t kSize = 8;
    uint16_t m_uCharacterId = 0;
    int32_t m_iInterest = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uCharacterId);
        visit(4, m_iInterest);
    }
    template <typename C> void Claim(C& claim) const { claim.Character(m_uCharacterId); }
};

// Code 27.
struct CNetCommandSetDefaultSquadActionData
{
    static constexpr size_t kSize = 8;
    int16_t m_iSquadId = 0;
    int32_t m_iAction = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_iSquadId);
        visit(4, m_iAction);
    }
    template <typename C> void Claim(C& claim) const { claim.Squad(m_iSquadId); }
};

// Code 28.
struct CNetCommandQuitGameData
{
    static constexpr size_t kSize = 1;
    uint8_t m_uReserved = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uReserved); }
};

// Code 29.
struct CNetCommandCancelWaitForClickData
{
    static constexpr size_t kSize = 1;
    uint8_t m_uDungeon = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uDungeon); }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 30.
struct CNetCommandSendClickForWaitData
{
    static constexpr size_t kSize = 12;
    uint8_t m_uDungeon = 0;
    uint8_t m_uClickedDungeon = 0;
    uint16_t m_uOrderKind = 0;
    int32_t m_iCellIndex = 0;
    int32_t m_iExtra = 0;
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_uDungeon);
        visit(1, m_uClickedDungeon);
        visit(2, m_uOrderKind);
        visit(4, m_iCellIndex);
        visit(8, m_iExtra);
    }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 31.
struct CNetCommandSkipDialogData
{
    static constexpr size_t kSize = 1;
    uint8_t m_uDungeon = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uDungeon); }
    template <typename C> void Claim(C& claim) const { claim.Dungeon(m_uDungeon); }
};

// Code 32.
struct CNetCommandResumeCoroutineData
{
    static constexpr size_t kSize = 4;
    int32_t m_iCoroutine = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_iCoroutine); }
};

// Code 33.
struct CNetCommandNetSyncFailureData
{
    static constexpr size_t kSize = 72;
    int32_t m_aiReceived[9] = {};
    int32_t m_aiLocal[9] = {};
    template <typename V> constexpr void Visit(V& visit)
    {
        visit(0, m_aiReceived);
        visit(36, m_aiLocal);
    }
};

// Code 34.
struct CNetCommandKillAllFromDungeonData
{
    static constexpr size_t kSize = 1;
    uint8_t m_uDungeon = 0;
    template <typename V> constexpr void Visit(V& visit) { visit(0, m_uDungeon); }
};
// The player orders: each class adds to its record only its execution on every peer, which
// checks every object and index the record names and does nothing when one is missing.
#define VORLUND_NET_COMMAND(Name, Code)                                                                      \
    class CNetCommand##Name : public CNetCommand<CNetCommand##Name##Data, Code>                              \
    {                                                                                                        \
    public:                                                                                                  \
        using CNetCommand::CNetCommand;                                                                      \
        bool Execute() override;                                                                             \
    };
VORLUND_NET_COMMAND(ClickAction, 2)
VORLUND_NET_COMMAND(ButtonAction, 3)
VORLUND_NET_COMMAND(CancelAction, 4)
VORLUND_NET_COMMAND(MarkAction, 5)
VORLUND_NET_COMMAND(SpellAction, 6)
VORLUND_NET_COMMAND(EquipAction, 7)
VORLUND_NET_COMMAND(SquadAction, 8)
VORLUND_NET_COMMAND(UsePotion, 9)
VORLUND_NET_COMMAND(RepairRoom, 12)
VORLUND_NET_COMMAND(Sacrifice, 13)
VORLUND_NET_COMMAND(WorkRoom, 14)
VORLUND_NET_COMMAND(RoomAction, 15)
VORLUND_NET_COMMAND(CancelCraft, 16)
VORLUND_NET_COMMAND(AddSquad, 17)
VORLUND_NET_COMMAND(RemoveFromSquad, 18)
VORLUND_NET_COMMAND(SendRaidSquad, 19)
VORLUND_NET_COMMAND(SetSquadSkill, 20)
VORLUND_NET_COMMAND(SetSquadBaseMark, 21)
VORLUND_NET_COMMAND(UnlockPackage, 22)
VORLUND_NET_COMMAND(UnlockSquad, 23)
VORLUND_NET_COMMAND(UpgradeDL, 24)
VORLUND_NET_COMMAND(DestroyTrap, 25)
VORLUND_NET_COMMAND(SetDefaultInterest, 26)
VORLUND_NET_COMMAND(SetDefaultSquadAction, 27)
VORLUND_NET_COMMAND(CancelWaitForClick, 29)
VORLUND_NET_COMMAND(SendClickForWait, 30)
VORLUND_NET_COMMAND(SkipDialog, 31)
VORLUND_NET_COMMAND(ResumeCoroutine, 32)
VORLUND_NET_COMMAND(KillAllFromDungeon, 34)
#undef VORLUND_NET_COMMAND

// The build orders of halls (code 10) and rooms (code 11), made in build mode from the order
// the player placed. Every peer checks the cells, the angle and the room index and places the
// order again on its own grid before it commits it.
class CNetCommandHallBuildRequest : public CNetCommand<CNetCommandHallBuildRequestData, 10>
{
public:
    using CNetCommand::CNetCommand;
    // The hall's dungeon, start and end cells and direction.
    explicit CNetCommandHallBuildRequest(const CHallBuildRequest& request);
    bool Execute() override;
};
class CNetCommandRoomBuildRequest : public CNetCommand<CNetCommandRoomBuildRequestData, 11>
{
public:
    using CNetCommand::CNetCommand;
    // The room's dungeon, origin cell, angle and room index.
    explicit CNetCommandRoomBuildRequest(const CRoomBuildRequest& request);
    bool Execute() override;
};

// Code 0: the start of a scenario on every peer, with the seed of the game generator. False
// (nothing changed) when no scenario sheet has the checksum.
class CNetCommandStartScenario : public CNetCommand<CNetCommandStartScenarioData, 0>
{
public:
    using CNetCommand::CNetCommand;
    bool Execute() override;
};

// Code 28: the end of the game being played: the scenario-end screen.
class CNetCommandQuitGame : public CNetCommand<CNetCommandQuitGameData, 28>
{
public:
    using CNetCommand::CNetCommand;
    bool Execute() override;
};

// Code 1: a player slot set by the host; the game actor takes it into its table.
class CNetCommandUpdatePlayerSetup : public CNetCommand<CNetCommandUpdatePlayerSetupData, 1>
{
public:
    using CNetCommand::CNetCommand;
    bool Execute() override;
};

// Code 33: a divergence found by a peer, with the host's sums and its own. Executed once per game
// on every peer: the message box, the log line and both sums.
class CNetCommandNetSyncFailure : public CNetCommand<CNetCommandNetSyncFailureData, 33>
{
public:
    using CNetCommand::CNetCommand;
    bool Execute() override;
};

// A new default command of the code (record all zero), or null for a code outside 0..34.
CNetCommandBase* CreateNetCommand(int32_t code);
// The record size of the code; 0 for a code outside 0..34.
size_t GetNetCommandRecordSize(int32_t code);

// Hears the objects a record names that its issuer must own.
class INetCommandClaim
{
public:
    virtual ~INetCommandClaim() = default;
    virtual void Dungeon(uint8_t dungeon) = 0;
    // 0: no character.
    virtual void Character(uint16_t characterId) = 0;
    // Below 0: no squad (or, for a squad join, a new one).
    virtual void Squad(int16_t squadId) = 0;
    // 0: no trap.
    virtual void Trap(uint16_t trapId) = 0;
};

// Reads the record of the code (GetNetCommandRecordSize bytes at record) and hands what it
// names to the claim; false for a code outside 0..34.
bool ClaimNetCommand(int32_t code, const uint8_t* record, INetCommandClaim& claim);
} // namespace Gnar
