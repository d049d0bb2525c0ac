// The player's orders to a dungeon, executed on every peer: potions, repairs, sacrifices, room
// work and room actions, craft cancels, package and squad unlocks, lord upgrades and the
// removal of traps.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "Src/Net/NetCommands.h"
#include "Src/Request/Repair/RepairRequest.h"

namespace Gnar
{
namespace
{
// The player dungeons hold the indices 1 to 4.
constexpr int32_t kFirstPlayerDungeon = 1;
constexpr int32_t kLastPlayerDungeon = 4;

// The price the next squad slot of the economy costs; false when the table has no entry.
bool ExpectedSquadPrice(const CDungeonEconomy& economy, const CDataSheet_Config* config, int32_t& price)
{
    if (!config || config->TreasureLevels.Count() == 0)
        return false;
    const int32_t index = economy.GetSquadSlots() - 1 - (economy.GetReserved() != 0 ? 1 : 0);
    // Compared unsigned: a negative index counts as past the table.
    const auto& table = config->TreasureLevels;
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(table.Count()))
        price = table.GetAt(index)->Treasure + 1;
    else
        price = table.GetAt(table.Count() - 1)->Treasure;
    return true;
}
} // namespace

bool CNetCommandUsePotion::Execute()
{
    if (CActorPlayerDungeon* dungeon = CCommandWorld(*this).GetPlayerDungeon(m_kData.m_uDungeon))
        dungeon->UsePotion(m_kData.m_iPotionSlot);
    return true;
}

bool CNetCommandRepairRoom::Execute()
{
    const CCommandWorld world(*this);
    CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(m_kData.m_uDungeon);
    const CActorRoom* room = world.GetRoom(dungeon, m_kData.m_iRoomId);
    if (!room)
        return true;
    dungeon->AddRepairRequest(
        new CRepairRequest(world.GetSession(), dungeon->GetIndex(), static_cast<int16_t>(room->GetId())));
    return true;
}

bool CNetCommandSacrifice::Execute()
{
    if (CActorPlayerDungeon* dungeon = CCommandWorld(*this).GetPlayerDungeon(m_kData.m_uDungeon))
        dungeon->SendWorkerToSacrifice(m_kData.m_iArgument, m_kData.m_uCharacterId);
    return true;
}

bool CNetCommandWorkRoom::Execute()
{
    // A room of no player dungeon, or of none of its rooms, orders nothing.
    const CCommandWorld world(*this);
    CActorRoom* room = world.GetRoom(world.GetPlayerDungeon(m_kData.m_uDungeon), m_kData.m_iRoomId);
    if (!room)
        return true;
    if (m_kData.m_uStart)
    {
        room->RequestWorker(true, true);
        return true;
    }
    if (CActorCharacter* worker = world.GetCharacter(room->GetWorker()))
        worker->CancelCurrentAction();
    room->SetWorkerWanted(false);
    room->UnregisterWorker();
    return true;
}

bool CNetCommandRoomAction::Execute()
{
    const CCommandWorld world(*this);
    CActorRoom* room = world.GetRoom(world.GetPlayerDungeon(m_kData.m_uDungeon), m_kData.m_iRoomId);
    if (room)
        room->RoomAction(m_kData.m_iAction, m_kData.m_iFirstArgument, m_kData.m_iSecondArgument);
    return true;
}

bool CNetCommandCancelCraft::Execute()
{
    const CActorPlayerDungeon* dungeon = CCommandWorld(*this).GetPlayerDungeon(m_kData.m_uDungeon);
    if (CActorCrafter* crafter = dungeon ? dungeon->GetCrafter() : nullptr)
        crafter->CancelCraft(static_cast<int16_t>(m_kData.m_uCraftId));
    return true;
}

bool CNetCommandUnlockPackage::Execute()
{
    CActorPlayerDungeon* dungeon = CCommandWorld(*this).GetPlayerDungeon(m_kData.m_uDungeon);
    CActorCrafter* crafter = dungeon ? dungeon->GetCrafter() : nullptr;
    if (!crafter)
        return true;
    // Kind, tier and column come from a peer: outside the crafter's tables nothing happens.
    const int32_t kind = m_kData.m_uKind;
    const int32_t tier = m_kData.m_uTier;
    const Common::TArray<CTechPackage*>* list =
        kind >= CActorCrafter::kKindRooms && kind <= CActorCrafter::kKindCards
            ? crafter->GetPackages(kind, tier)
            : nullptr;
    if (!list || m_kData.m_uIndex >= list->Count())
        return true;
    const CTechPackage* entry = (*list)[m_kData.m_uIndex];
    if (!entry || entry->m_bUnlocked)
        return true;
    if (dungeon->PayPackage(tier))
        crafter->UnlockPackage(tier, kind, m_kData.m_uIndex);
    return true;
}

bool CNetCommandUnlockSquad::Execute()
{
    const CCommandWorld world(*this);
    CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(m_kData.m_uDungeon);
    if (!dungeon)
        return true;
    CActorSession& session = *world.GetSession();
    CDungeonEconomy& economy = dungeon->GetEconomy();
    int32_t expected = 0;
    const int32_t price = m_kData.m_iPrice;
    if (!ExpectedSquadPrice(economy, session.GetConfig(), expected) || expected != price ||
        economy.GetGold() < price)
        return true;
    // The gold, the held treasure and the Magic reputation fall together; the rooms show it.
    economy.TakeItem(CDungeonEconomy::kGoldItem, price);
    economy.UnlockSquadSlot();
    return true;
}

bool CNetCommandUpgradeDL::Execute()
{
    // The upgrade needs no running game, only a player dungeon's index.
    CActorGame* game = CCommandWorld(*this).GetGame();
    const int32_t player = m_kData.m_uDungeon;
    if (game && player >= kFirstPlayerDungeon && player <= kLastPlayerDungeon)
        game->BuyLordUpgrade(m_kData.m_uDungeon, m_kData.m_iUpgradeSheetId);
    return true;
}

bool CNetCommandDestroyTrap::Execute()
{
    CActorSession* session = CCommandWorld(*this).GetSession();
    if (session && m_kData.m_uTrapId != 0 && session->GetTrap(m_kData.m_uTrapId))
        session->DestroyTrap(m_kData.m_uTrapId);
    return true;
}
} // namespace Gnar
