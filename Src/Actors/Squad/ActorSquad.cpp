// The squad: creation and deletion, characters joining and leaving (leader, roles, shared
// aggressiveness), the formation, the queries and the sum.
#include "Src/Actors/Squad/ActorSquad.h"

#include <cstdio>

#include "Common/Assert.h"
#include "Common/Math/Scalar.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// Names handed to a character's SetAI when it joins: GiveRole picks one of the three by job and
// position, and Place gives the DPS one to a Tank that loses the lead. RemoveMember puts the AI of
// the character's own sheet back.
constexpr const char* kRoleTank = "AISquadRoleTank";
constexpr const char* kRoleDPS = "AISquadRoleDPS";
constexpr const char* kRoleHealer = "AISquadRoleHealer";
constexpr const char* kLeaveScript = "NotifyLeaveSquad";
// Every joining character raises what a hero squad may destroy by this many times the
// configured reputation per member.
constexpr int32_t kDestructionRepFactor = 5;

// A character without a sheet has job 0, so callers need no null check of their own.
int32_t JobOf(const CActorCharacter& character)
{
    return character.GetSheet() ? character.GetSheet()->JobType : 0;
}

// The economy of a player dungeon of the world, or null for any other index.
CDungeonEconomy* EconomyOf(const CActorSession& session, int32_t dungeon)
{
    // Dungeon 0 and negative ids have no economy here: with two players only 1 and 2 pass. The
    // second upper bound keeps the index inside the dungeon array even when it holds fewer
    // dungeons than there are players.
    if (dungeon < 1 || dungeon > session.GetPlayerCount() || dungeon >= session.GetDungeons().Count())
        return nullptr;
    auto* player = dynamic_cast<CActorPlayerDungeon*>(session.GetDungeons()[dungeon]);
    return player ? &player->GetEconomy() : nullptr;
}
} // namespace

CActorSquad::CActorSquad(CActorSession& session) : m_session(session) {}

CActorSquad::~CActorSquad()
{
    // Only a squad that still counts as live is reported. ReleaseSlot clears that flag, so a squad
    // released first may be deleted with characters in it. The destructor itself does not give the
    // economy slot back.
    if (m_bLive && !IsEmpty())
        Common::ShowAssert("Deleting a Squad with someone in it... why?");
    delete m_pAI;
    delete m_pAction;
}

void CActorSquad::ReleaseSlot()
{
    if (!m_bLive)
        return;
    // Cleared before the economy is told, so a second call returns early and the slot is released
    // once at most.
    m_bLive = false;
    if (CDungeonEconomy* economy = EconomyOf(m_session, m_iParentDungeon))
        economy->ReleaseSquadSlot(m_iSquadId);
}

void CActorSquad::Init(int8_t parentDungeon, uint16_t genericId, int16_t squadId, int32_t preferredSlot)
{
    m_iSquadId = squadId;
    m_iParentDungeon = parentDungeon;
    m_uGenericId = genericId;
    m_fScanRange = 0.0f;
    m_fTotalMaxAggressiveness = 0.0f;
    m_iLevel = 0;
    m_aCooldowns.Reserve(kReservedCooldowns);
    SetDefaultAction(kDefaultAction);
    m_iDestructionRepLeft = 0;
    m_bLive = true;
    // The slot is taken under the squad id, the same key ReleaseSlot gives back, so both ids must
    // be set before this call.
    if (CDungeonEconomy* economy = EconomyOf(m_session, m_iParentDungeon))
        economy->AssignSquadSlot(preferredSlot, m_iSquadId);
    m_bAIRunning = true;
    // A repeated Init replaces the AI coroutine instead of leaking it; deleting null on the first
    // call does nothing.
    delete m_pAI;
    m_pAI = new CLuaCoroutine();
}

CActorCharacter* CActorSquad::Character(uint16_t id) const
{
    // Id 0 means nobody, as in an empty leader field, and is never looked up in the world.
    return id ? m_session.GetCharacterById(id) : nullptr;
}

CActorCharacter* CActorSquad::GetLeaderCharacter() const
{
    return Character(m_uLeader);
}

void CActorSquad::ForEach(const std::function<void(CActorCharacter&)>& visit) const
{
    // By id: a visit may run scripts that change the squad.
    Common::TArray<uint16_t> ids = m_aMembers;
    // The leader goes in front even when its id is 0, since the lookup below skips that. Each id
    // is resolved only just before its visit, so a character deleted by an earlier visit is passed
    // over, while one that merely left the squad is still visited.
    ids.Insert(0, m_uLeader);
    for (const uint16_t id : ids)
        if (CActorCharacter* character = Character(id))
            visit(*character);
}

void CActorSquad::Notify(int notice, uint16_t character) const
{
    NoticeParams params;
    params.m_iValue = m_iSquadId;
    // The notice field is signed, so ids above 32767 arrive negative: 40000 becomes -25536. The 16
    // bits are unchanged, and a cast back to uint16_t restores the id.
    params.m_iId = static_cast<int16_t>(character);
    m_session.GetHost().DeliverNotice(notice, params);
}

int32_t CActorSquad::DamageTakenSum(const CActorCharacter& character)
{
    const CCombatStats* stats = character.GetCombatStats();
    if (!stats)
        return 0;
    // The first operand is widened to 64 bits, so the whole sum is taken without overflow before
    // it is clamped to the int32 range.
    return Common::SaturateInt32(int64_t(stats->GetDamageTakenPercent(EDamageType::Physical)) +
                                 stats->GetDamageTakenPercent(EDamageType::Magical) +
                                 stats->GetDamageTakenPercent(EDamageType::Poison));
}

// Joining.

int32_t CActorSquad::AddMember(CActorCharacter& character)
{
    // A full squad turns the character away and changes nothing, so it stays where it was.
    if (m_uLeader != 0 && m_aMembers.Count() >= kMaxMembers)
        return kJoinRefused;
    // Leaving comes before joining because RemoveMember sets the character's squad id to -1, which
    // would wipe out the new id if it ran later. It also comes after the capacity check, so a
    // refused character keeps its old squad.
    if (CActorSquad* old = character.GetSquad())
        old->RemoveMember(character);
    character.SetSquadId(m_iSquadId);
    // Must come before the formation, role and combo steps: GetCurrentDungeonId asserts without a
    // leader, and GiveRole compares the character with the leader chosen here.
    const int32_t result = Place(character);
    // Cell 0 stands for no formation cell yet, so the first character to join sets the formation
    // around the cell it stands on.
    if (m_iFormationCell == 0)
        SetFormationCell(GetCurrentDungeonId(), character.GetCurrentCellIndex());
    if (character.GetData().m_fScanRange > m_fScanRange)
        m_fScanRange = character.GetData().m_fScanRange;
    if (character.GetLeaveValue() == 0)
        character.SetLeaveValue(m_iLeaveCell);
    // The newcomer's maximum has to be in the total before the sharing, which divides by it.
    // RemoveMember subtracts the same amount again.
    m_fTotalMaxAggressiveness += character.GetData().m_fMaxAggressiveness;
    ShareAggressiveness();
    GiveRole(character);
    ApplyPermanentSkills(character);
    m_iDestructionRepLeft += kDestructionRepFactor * GetWorldRules().m_iSquadRepsPerMember;
    CancelCurrentAction();
    // The AI coroutine is used without a null check, so the squad must have been through Init,
    // which creates it, before anyone joins.
    m_pAI->ReleaseThread();
    CheckCombo();
    const CNavCell* cell = character.GetCurrentCell();
    const CNavMap* grid = m_session.GetDungeonGrid(GetCurrentDungeonId());
    // The cell as a linear index, x + y * width, to compare with the slot's index. Without a cell
    // or grid it is -1, which matches no slot, so the character is flagged as out of formation.
    const int32_t here = cell && grid ? cell->m_iX + cell->m_iY * grid->GetWidth() : -1;
    if (here != GetFormationCell(character))
        character.SetStateFlags(character.GetStatus() | ECharacterStatus::NotInFormation);
    character.SetStateFlags(character.GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::Ordered));
    Notify(kNoticeJoined, character.GetId());
    return result;
}

int32_t CActorSquad::Place(CActorCharacter& character)
{
    CActorCharacter* leader = GetLeaderCharacter();
    if (!leader)
    {
        m_uLeader = character.GetId();
        m_iLeaderXP = 0;
        return kJoinedAsLeader;
    }
    // A Tank in the lead yields to another Tank at most, whatever the damage sums say.
    const bool tankLeads = JobOf(*leader) == EJobType::Tank && JobOf(character) != EJobType::Tank;
    // The newcomer leads only when it takes strictly less damage than the leader. Against a leader
    // with a sum of 250, a newcomer with 240 takes over and one with 250 becomes a member.
    if (tankLeads || DamageTakenSum(character) >= DamageTakenSum(*leader))
    {
        m_aMembers.Add(character.GetId());
        m_aMemberXP.Add(0);
        // With at most three members the index is 0 to 2, so it cannot be mistaken for
        // kJoinedAsLeader, which is 3.
        return m_aMembers.Count() - 1;
    }
    // The old leader becomes the last member and takes its experience along. Both arrays grow
    // together because m_aMemberXP[i] belongs to m_aMembers[i].
    m_aMembers.Add(leader->GetId());
    m_aMemberXP.Add(m_iLeaderXP);
    // Only a displaced Tank changes its role here. A displaced Healer keeps healing, and GiveRole
    // then finds it among the members and makes a joining Healer leader or not by the leader's
    // rule first.
    if (JobOf(*leader) == EJobType::Tank)
    {
        leader->SetAI(kRoleDPS, true);
        leader->StartAI();
    }
    m_uLeader = character.GetId();
    m_iLeaderXP = 0;
    return kJoinedAsLeader;
}

void CActorSquad::ShareAggressiveness()
{
    // With no maximum to share by, there is nothing to share.
    if (m_fTotalMaxAggressiveness == 0.0f)
        return;
    // Members first, the leader last. A float sum depends on the order of its terms, so this order
    // has to be the same on every peer.
    Common::TArray<CActorCharacter*> living;
    for (const uint16_t id : m_aMembers)
        if (CActorCharacter* member = Character(id); member && !member->IsGone())
            living.Add(member);
    if (CActorCharacter* leader = GetLeaderCharacter(); leader && !leader->IsGone())
        living.Add(leader);
    float total = 0.0f;
    for (const CActorCharacter* character : living)
        total += character->GetData().m_fAggressiveness;
    // Everyone ends at the same fraction of their own maximum. With maxima of 100 and 50 and
    // current values of 60 and 0, the fraction is 60 / 150 = 0.4, so they move to 40 and 20.
    const float fraction = total / m_fTotalMaxAggressiveness;
    for (CActorCharacter* character : living)
    {
        // AdjustAggressiveness takes a change, not a target, hence the subtraction of the current
        // value.
        const CActorCharacter::SCharacterData& data = character->GetData();
        character->AdjustAggressiveness(data.m_fMaxAggressiveness * fraction - data.m_fAggressiveness, true,
                                        false);
    }
}

void CActorSquad::GiveRole(CActorCharacter& character)
{
    const int32_t job = JobOf(character);
    const char* role = kRoleDPS;
    // A leader plays the role of its own job. A member plays DPS, even a Tank, except for the
    // first Healer among the members.
    if (character.GetId() == m_uLeader)
    {
        switch (job)
        {
        case EJobType::Tank:
            role = kRoleTank;
            break;
        case EJobType::DPS:
            role = kRoleDPS;
            break;
        case EJobType::Healer:
            role = kRoleHealer;
            break;
        default:
            Common::ShowAssert("JobType not in Switch");
            // A leader with another job, or without a sheet, keeps the AI it had.
            return;
        }
    }
    else if (job == EJobType::Healer)
    {
        bool healerThere = false;
        for (const uint16_t id : m_aMembers)
        {
            const CActorCharacter* member = Character(id);
            // The character is already in the member list when this runs, so it must leave itself
            // out or it would never become the healer.
            healerThere =
                healerThere || (id != character.GetId() && member && JobOf(*member) == EJobType::Healer);
        }
        role = healerThere ? kRoleDPS : kRoleHealer;
    }
    character.SetAI(role, true);
    character.StartAI();
}

// Leaving.

void CActorSquad::RemoveMember(CActorCharacter& character)
{
    const uint16_t id = character.GetId();
    if (id == m_uLeader)
    {
        // Cleared first, so that with no successor the squad is left without a leader rather than
        // with the id of one who left.
        m_uLeader = 0;
        m_iLeaderXP = 0;
        const int32_t next = PickNewLeader();
        if (next >= 0)
            Promote(next);
    }
    else if (const int32_t at = m_aMembers.Find(id); at >= 0)
    {
        // The last entry moves into the gap, so that member's index, and with it its formation
        // slot, changes. The experience array needs the same removal to stay in step.
        m_aMembers.RemoveSwap(at);
        if (at < m_aMemberXP.Count())
            m_aMemberXP.RemoveSwap(at);
    }
    // The character is passed explicitly because it is no longer in the leader field or the member
    // list.
    RemoveComboSkills(&character);
    TLuaParams<int32_t, int32_t> params(id, m_iSquadId);
    // Runs before the squad id is cleared, so the script still sees the character as belonging to
    // the squad.
    m_session.GetHost().CallScript(kLeaveScript, &params);
    character.SetSquadId(-1);
    // A character that is gone gets no new AI; the bookkeeping below still applies to it.
    if (!character.IsGone())
    {
        character.CancelCurrentAction();
        const CDataSheet_Character* sheet = character.GetSheet();
        character.SetAI(sheet ? sheet->AIFunction.Get() : "", false);
        character.StartAI();
    }
    m_fTotalMaxAggressiveness -= character.GetData().m_fMaxAggressiveness;
    // Effects that came from the squad are recognised by its generic id, which must therefore stay
    // the same while the squad exists.
    if (CCombatStats* stats = character.GetCombatStats())
        stats->EndEffectsFrom(m_uGenericId);
    UpdateLevel();
    Notify(kNoticeLeft, id);
}

int32_t CActorSquad::PickNewLeader() const
{
    // The first Tank in member order wins at once, without a look at the damage sums.
    for (int32_t i = 0; i < m_aMembers.Count(); ++i)
        if (const CActorCharacter* member = Character(m_aMembers[i]);
            member && JobOf(*member) == EJobType::Tank)
            return i;
    int32_t best = -1;
    int32_t bestSum = 0;
    for (int32_t i = 0; i < m_aMembers.Count(); ++i)
    {
        const CActorCharacter* member = Character(m_aMembers[i]);
        const int32_t sum = member ? DamageTakenSum(*member) : 0;
        if (sum > bestSum)
        {
            best = i;
            bestSum = sum;
        }
    }
    return best;
}

void CActorSquad::Promote(int32_t member)
{
    // The id and experience are read before the removal, which puts another member at this index.
    m_uLeader = m_aMembers[member];
    m_iLeaderXP = member < m_aMemberXP.Count() ? m_aMemberXP[member] : 0;
    m_aMembers.RemoveSwap(member);
    if (member < m_aMemberXP.Count())
        m_aMemberXP.RemoveSwap(member);
}

void CActorSquad::AdjustAggressiveness(float delta)
{
    // Also guards the division below against a zero total.
    if (m_fTotalMaxAggressiveness == 0.0f)
        return;
    const auto share = [&](CActorCharacter* character)
    {
        // Each gets the part of the change that its maximum has in the total: with maxima of 100
        // and 50, a change of 30 becomes 20 and 10.
        if (character && !character->IsGone())
            character->AdjustAggressiveness(
                character->GetData().m_fMaxAggressiveness / m_fTotalMaxAggressiveness * delta, true, false);
    };
    // A copy, so the loop holds even if an adjustment changes the member list.
    const Common::TArray<uint16_t> members = m_aMembers;
    for (const uint16_t id : members)
        share(Character(id));
    share(GetLeaderCharacter());
}

// Formation.

void CActorSquad::SetFormationCell(int8_t dungeon, int32_t cell)
{
    const CNavMap* grid = m_session.GetDungeonGrid(dungeon);
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        Common::ShowAssert("index out of range");
        return;
    }
    // Everyone counts as out of place as soon as the formation moves, so IsInFormation is false
    // until the flags are cleared again.
    ForEach([](CActorCharacter& character)
            { character.SetStateFlags(character.GetStatus() | ECharacterStatus::NotInFormation); });
    m_iFormationDungeon = dungeon;
    m_iFormationCell = cell;
    LayOutFormation();
}

void CActorSquad::LayOutFormation()
{
    m_aFormation.RemoveAll();
    const CNavMap* grid = m_session.GetDungeonGrid(m_iFormationDungeon);
    if (!grid || m_iFormationCell < 0 || m_iFormationCell >= grid->GetCellCount())
        return;
    const CNavCell& centre = grid->GetCells()[m_iFormationCell];
    Common::TArray<CNavCell*> cells;
    grid->GetAvailableCellsDiag(centre.m_iX, centre.m_iY, cells);
    // The index stays put after a removal, because RemoveSwap brings an unchecked cell into that
    // position. Cells of another zone are dropped so that no slot lies outside the centre's zone.
    for (int32_t i = 0; i < cells.Count();)
    {
        if (cells[i]->m_iZone == centre.m_iZone)
        {
            ++i;
            continue;
        }
        cells.RemoveSwap(i);
    }
    const int32_t alive = GetAliveCount();
    // Too few cells for the living characters: the navigable direct neighbours in the same zone
    // are added as well.
    if (cells.Count() < alive)
        if (const CNavMap* parent = m_session.GetDungeonGrid(m_iParentDungeon))
        {
            Common::TArray<CNavCell*> edges;
            parent->GetNeighbours4(edges, centre.m_iX, centre.m_iY);
            for (CNavCell* edge : edges)
                if (edge->IsNavigable() && edge->m_iZone == centre.m_iZone)
                    cells.Add(edge);
        }
    for (const CNavCell* slot : cells)
        m_aFormation.Add({slot->m_iX, slot->m_iY});
    // Whatever is still short is filled with the centre itself. Four living characters and three
    // cells give one slot on the centre, so several characters may share a cell in tight places.
    while (m_aFormation.Count() < alive)
        m_aFormation.Add({centre.m_iX, centre.m_iY});
}

int32_t CActorSquad::GetFormationCell(const CActorCharacter& character) const
{
    // A leader without members stands on the formation cell itself, not on the first slot around
    // it.
    if (m_aMembers.Count() == 0)
        return m_iFormationCell;
    const int32_t member = m_aMembers.Find(character.GetId());
    // Member k has slot k + 1. The leader gets slot 0, and so does a character that is not in the
    // squad or whose slot does not exist.
    int32_t slot = member >= 0 ? member + 1 : 0;
    if (slot >= m_aFormation.Count())
        slot = 0;
    if (m_aFormation.Count() == 0)
        return 0;
    const CNavMap* grid = m_session.GetDungeonGrid(m_iFormationDungeon);
    // A slot at x 5, y 2 on a grid 40 cells wide gives 5 + 2 * 40 = 85.
    return grid ? m_aFormation[slot].first + m_aFormation[slot].second * grid->GetWidth() : 0;
}

bool CActorSquad::IsInFormation() const
{
    for (const uint16_t id : m_aMembers)
        if (const CActorCharacter* member = Character(id);
            member && member->HasStatus(ECharacterStatus::NotInFormation))
            return false;
    const CActorCharacter* leader = GetLeaderCharacter();
    // A squad without a leader is never in formation, while member ids that no longer resolve are
    // ignored above.
    return leader && !leader->HasStatus(ECharacterStatus::NotInFormation);
}

// Queries.

float CActorSquad::GetSpeed() const
{
    const CActorCharacter* leader = GetLeaderCharacter();
    if (!leader)
    {
        Common::ShowAssert("Calling GetRadius with no leader....");
        return 0.0f;
    }
    float slowest = leader->GetSpeed();
    for (const uint16_t id : m_aMembers)
        if (const CActorCharacter* member = Character(id))
            if (const float speed = member->GetSpeed(); speed < slowest)
                slowest = speed;
    return slowest;
}

int8_t CActorSquad::GetCurrentDungeonId() const
{
    const CActorCharacter* leader = GetLeaderCharacter();
    if (!leader)
    {
        Common::ShowAssert("Calling GetCurrentDungeonId with no leader....");
        return 0;
    }
    return leader->GetDungeon();
}

int32_t CActorSquad::GetCurrentCellId() const
{
    const CActorCharacter* leader = GetLeaderCharacter();
    if (!leader)
    {
        Common::ShowAssert("Calling GetCurrentCellId with no Leader");
        return 0;
    }
    return leader->GetCurrentCellIndex();
}

void CActorSquad::GetMembers(Common::TArray<CActorCharacter*>& out) const
{
    ForEach([&](CActorCharacter& character) { out.Add(&character); });
}

int32_t CActorSquad::GetAliveCount() const
{
    int32_t alive = 0;
    // Ids without a character are not visited, so they do not count as alive either.
    ForEach([&](const CActorCharacter& character) { alive += character.IsGone() ? 0 : 1; });
    return alive;
}

void CActorSquad::SetDefaultAction(const char* name)
{
    // A longer name is cut and still terminated, and null becomes an empty name.
    std::snprintf(m_szDefaultAction, sizeof(m_szDefaultAction), "%s", name ? name : "");
}

// The sum.

int32_t CActorSquad::GetSyncTerm() const
{
    // Added up unsigned, where overflow wraps in a defined way on every peer. Signed fields are
    // widened through int32_t first, so a squad id of -1 lowers the sum by one. The leader's id
    // counts only while its character exists.
    uint32_t total = static_cast<uint32_t>(static_cast<int32_t>(m_iParentDungeon)) + m_uGenericId +
                     static_cast<uint32_t>(static_cast<int32_t>(m_iSquadId)) +
                     (GetLeaderCharacter() ? m_uLeader : 0u) + static_cast<uint32_t>(m_iLeaderXP) +
                     static_cast<uint32_t>(GetAliveCount()) + m_uAttackCharacter +
                     static_cast<uint32_t>(m_aAggro.Count()) + static_cast<uint32_t>(m_iLevel) +
                     static_cast<uint32_t>(m_iFormationCell);
    for (const int32_t share : m_aMemberXP)
        total += static_cast<uint32_t>(share);
    return static_cast<int32_t>(total);
}

void CActorSquad::AddToSyncChecksum(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_SQUAD, GetSyncTerm());
}
} // namespace Gnar
