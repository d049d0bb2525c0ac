// The player's orders to single units, executed on every peer: click orders, unit buttons,
// cancels, marks, spells, equipment, default interest, and the removal of every unit of a
// dungeon whose player left.
#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Game/CommandWorld.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommands.h"

namespace Gnar
{
namespace
{
// The button command that sends a worker to the sacrifice instead of starting a skill.
constexpr int32_t kCommandSacrifice = 7;
// Enough to bring any unit of the game to 0.
constexpr int32_t kKillAmount = -25000;
} // namespace

bool CNetCommandClickAction::Execute()
{
    const CCommandWorld world(*this);
    CActorCharacter* character = world.GetLiveCharacter(m_kData.m_uCharacterId);
    CActorDungeon* dungeon = world.GetDungeon(m_kData.m_uDungeon);
    CNavMap* grid = CCommandWorld::GetGrid(dungeon);
    if (!character || !grid)
        return true;
    CActorCharacter::SClickOrder order;
    // The record's order kind carries the picked character's id.
    order.m_uTargetId = static_cast<uint16_t>(m_kData.m_iOrderKind);
    order.m_pCell = grid->GetCellClamped(m_kData.m_iCellX, m_kData.m_iCellY);
    order.m_pProp = m_kData.m_uPropId ? dungeon->GetProp(m_kData.m_uPropId) : nullptr;
    order.m_pRoom = world.GetRoom(dungeon, m_kData.m_iRoomId);
    order.m_iDungeon = static_cast<int8_t>(m_kData.m_uDungeon);
    character->SetCombatOrdered(order);
    return true;
}

bool CNetCommandButtonAction::Execute()
{
    const CCommandWorld world(*this);
    CActorCharacter* character = world.GetCharacter(m_kData.m_uCharacterId);
    if (!character)
        return true;
    if (m_kData.m_iCommand != kCommandSacrifice)
    {
        character->LaunchSkill(m_kData.m_iCommand);
        return true;
    }
    if (CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(character->GetDungeon()))
        dungeon->SendWorkerToSacrifice(-1, character->GetId());
    return true;
}

bool CNetCommandCancelAction::Execute()
{
    if (CActorCharacter* character = CCommandWorld(*this).GetCharacter(m_kData.m_uCharacterId))
        character->CancelCurrentAction();
    return true;
}

bool CNetCommandMarkAction::Execute()
{
    CActorCharacter* character = CCommandWorld(*this).GetCharacter(m_kData.m_uCharacterId);
    if (!character)
        return true;
    // Only the mark bits change: a peer's record cannot set any other flag of the unit.
    const uint32_t marks = static_cast<uint32_t>(m_kData.m_iMarkBits) & ECharacterStatus::MarkMask;
    character->SetStateFlags((character->GetStateFlags() & ~ECharacterStatus::MarkMask) | marks);
    return true;
}

bool CNetCommandSpellAction::Execute()
{
    const CCommandWorld world(*this);
    const CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(m_kData.m_uDungeon);
    CDungeonSpells* spells = dungeon ? dungeon->GetSpells() : nullptr;
    // A kind outside the spell table comes from no honest peer: nothing happens.
    if (!spells || m_kData.m_iSpell < 1 || m_kData.m_iSpell > 8 ||
        !world.GetCharacter(m_kData.m_uCharacterId))
        return true;
    spells->Cast(m_kData.m_iSpell, m_kData.m_uCharacterId, m_kData.m_iFirstArgument,
                 m_kData.m_iSecondArgument);
    return true;
}

bool CNetCommandEquipAction::Execute()
{
    CActorCharacter* character = CCommandWorld(*this).GetCharacter(m_kData.m_uCharacterId);
    if (!character)
        return true;
    if (m_kData.m_uWeapon)
    {
        character->SetWeaponLevel(m_kData.m_iLevel);
        return true;
    }
    // A peer's level outside the model list changes nothing.
    const CDataSheet_Character* sheet = character->GetSheet();
    if (m_kData.m_iLevel < 0 || !sheet || m_kData.m_iLevel >= sheet->Armours.Count())
    {
        Common::ShowAssert("Level out of range");
        return true;
    }
    character->SetArmorLevel(m_kData.m_iLevel, true);
    return true;
}

bool CNetCommandSetDefaultInterest::Execute()
{
    CActorCharacter* character = CCommandWorld(*this).GetCharacter(m_kData.m_uCharacterId);
    // Only an interest 1 to 13 is taken.
    if (!character || m_kData.m_iInterest < EInterest::Attack || m_kData.m_iInterest > EInterest::GuardDL)
        return true;
    character->SetDefaultInterest(m_kData.m_iInterest);
    if (m_kData.m_iInterest == EInterest::Guard)
        character->SetInterestCell(character->GetCurrentCellIndex());
    return true;
}

bool CNetCommandKillAllFromDungeon::Execute()
{
    const CActorSession* session = CCommandWorld(*this).GetSession();
    if (!session)
        return true;
    const Common::TArray<CActorCharacter*>& characters = session->GetCharacters();
    const int8_t dungeon = static_cast<int8_t>(m_kData.m_uDungeon);
    // Slot 0 stands for no unit.
    for (int slot = 1; slot < characters.Count(); ++slot)
    {
        CActorCharacter* character = characters[slot];
        if (character && character->GetDungeon() == dungeon)
            character->AdjustHealth(kKillAmount, false);
    }
    return true;
}
} // namespace Gnar
