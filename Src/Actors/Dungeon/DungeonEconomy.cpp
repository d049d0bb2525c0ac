// The dungeon economy: its set-up, the changes of its stock, reputation and squad slots, its
// sync sum and its saved piece.
#include "Src/Actors/Dungeon/DungeonEconomy.h"

#include <initializer_list>

#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
constexpr int kNoticeNewSquadSlot = 33;
constexpr int kMagicReputation = 2;

// Wrapping 32-bit sum of the values.
int32_t WrappingSum(std::initializer_list<int32_t> values)
{
    uint32_t sum = 0;
    for (int32_t value : values)
        sum += static_cast<uint32_t>(value);
    return static_cast<int32_t>(sum);
}
} // namespace

CDungeonEconomy::CDungeonEconomy() = default;

void CDungeonEconomy::Init(int8_t dungeon, int32_t style, const CDataSheet_Config* config)
{
    m_iDungeonIndex = dungeon;
    m_pConfig = config;
    if (style == 1)
        m_iBaseMaxWorkers = kStyleOneWorkers;
    UpdateDungeonLevel();
    m_iMaxMana = config ? config->MaxMana : 0;
}

int32_t CDungeonEconomy::GetItem(int32_t type) const
{
    return type > 0 && type < kItemTypes ? m_aiItems[type] : 0;
}

void CDungeonEconomy::AlterItem(int32_t type, int32_t amount)
{
    if (type > 0 && type < kItemTypes)
        m_aiItems[type] =
            static_cast<int32_t>(static_cast<uint32_t>(m_aiItems[type]) + static_cast<uint32_t>(amount));
}

void CDungeonEconomy::PayMaterial(int32_t amount)
{
    AlterItem(ItemMaterial, -amount);
    m_iStoredGoods -= amount;
}

void CDungeonEconomy::AlterGold(int32_t amount)
{
    AlterItem(kGoldItem, amount);
    m_iStoredTreasure += amount;
}

int32_t CDungeonEconomy::GetReputation(int32_t type) const
{
    return type > 0 && type < kReputations ? m_aiReputation[type] : 0;
}

void CDungeonEconomy::SetReputation(int32_t type, int32_t value)
{
    if (type > 0 && type < kReputations)
        m_aiReputation[type] = value;
}

void CDungeonEconomy::AlterReputation(int32_t amount)
{
    if (amount == 0)
        return;
    m_aiReputation[kMagicReputation] += amount;
    UpdateDungeonLevel();
}

void CDungeonEconomy::UpdateDungeonLevel()
{
    const int32_t sum = WrappingSum({m_aiReputation[1], m_aiReputation[2], m_aiReputation[3]});
    if (sum > m_iPeakReputation)
        m_iPeakReputation = sum;
    if (!m_pConfig)
        return;
    const auto& levels = m_pConfig->DungeonLevels;
    for (int32_t i = 0; i < levels.Count(); ++i)
    {
        const CDataSheet_DungeonLevel* level = levels.GetAt(i);
        if (!level || level->Reputation < sum)
            continue;
        if (i <= m_iDungeonLevel)
            return;
        // Only the reached entry's bonuses, also when levels are skipped.
        m_iBaseMaxWorkers += level->MaxWorkersBonus;
        m_iBaseMaxTraps += level->MaxTrapsBonus;
        m_iDungeonLevel = i;
        return;
    }
}

void CDungeonEconomy::UnlockSquadSlot(CActorSession& session)
{
    ++m_iSquadSlots;
    session.Trace("Economy::UnlockSquadSlot", static_cast<float>(m_iSquadSlots));
    if (m_iDungeonIndex == session.GetLocalDungeonIndex())
    {
        NoticeParams params;
        params.m_iValue = m_iSquadSlots;
        params.m_iId = m_iDungeonIndex;
        session.GetHost().DeliverNotice(kNoticeNewSquadSlot, params);
    }
    TLuaParams<int32_t, int32_t> params(m_iDungeonIndex, m_iSquadSlots);
    session.GetHost().CallScript("DeliverNoticeNewAvailableSquad", &params);
}

int32_t CDungeonEconomy::GetSyncSum() const
{
    return WrappingSum({m_iMana, m_iDungeonLevel, m_iSquadUnlockIndex, m_iTechPoints, m_iTechPointGains,
                        m_iStorehouses, m_iTreasurePits, m_iStoredGoods, m_iStoredTreasure, m_iBaseMaxWorkers,
                        m_iWorkers, m_iBaseMaxTraps, m_iReserved, m_iSquadSlots, m_iSquads});
}

void CDungeonEconomy::AddSyncValues(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_DUNGEON_STATS, GetSyncSum());
}

void CDungeonEconomy::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeonIndex);
    for (int32_t* field : {&m_iMana, &m_iMaxMana, &m_iArcaniumCount})
        s.SerializeInt(field);
    for (int32_t& reputation : m_aiReputation)
        s.SerializeInt(&reputation);
    for (int32_t* field :
         {&m_iPeakReputation, &m_iDungeonLevel, &m_iSquadUnlockIndex, &m_iTechPoints, &m_iTechPointGains})
        s.SerializeInt(field);
    for (int32_t& item : m_aiItems)
        s.SerializeInt(&item);
    for (int32_t* field : {&m_iStorehouses, &m_iTreasurePits, &m_iStoredGoods, &m_iStoredTreasure,
                           &m_iBaseMaxWorkers, &m_iWorkers, &m_iMonsters, &m_iBaseMaxTraps, &m_iReserved})
        s.SerializeInt(field);
    for (int16_t& squad : m_aiSquadIds)
        s.SerializeShort(&squad);
    s.SerializeInt(&m_iSquadSlots);
    s.SerializeInt(&m_iSquads);
    for (int32_t& modifier : m_aiCardModifiers)
        s.SerializeInt(&modifier);
    s.SerializeInt(&m_iRoomPriceReduction);
    s.SerializeInt(&m_iPackageDiscount);
}
} // namespace Gnar
