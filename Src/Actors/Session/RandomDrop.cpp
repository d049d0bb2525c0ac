// The drop table: its set-up from the scenario, the weighted roll, the drops of dead units and
// won raids, and its saved piece.
#include "Src/Actors/Session/RandomDrop.h"

#include "Common/Assert.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Drop.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"

namespace Gnar
{
namespace
{
// ERaidType.
constexpr int32_t kRaidScenario = 3;
constexpr int32_t kRaidMushroom = 4;
constexpr int32_t kRaidTreasure = 5;
constexpr int32_t kRaidMaterial = 6;

CLuaParamsInts Nothing()
{
    return CLuaParamsInts();
}

// Null means the type has no sheet of its own; RaidDrop turns that into an assert and an empty
// drop.
const char* RaidSheetName(int32_t raidType)
{
    switch (raidType)
    {
    case kRaidMushroom:
        return "Mushroom.raid";
    case kRaidTreasure:
        return "Treasure.raid";
    case kRaidMaterial:
        return "Material.raid";
    default:
        return nullptr;
    }
}
} // namespace

// The order of these three calls is the layout of an entry in a save.
void CRandomDrop::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInteger(&m_iFirst);
    s.SerializeInteger(&m_iSecond);
    s.SerializeInteger(&m_iWeight);
}

// Clears first, so filling a list twice does not double its entries. Missing records are skipped,
// so the list can be shorter than Count().
void CopyDropList(DropList& list, const TSheetRecords<CDataSheet_Drop>& records)
{
    list.Clear();
    for (int32_t i = 0; i < records.Count(); ++i)
        if (const CDataSheet_Drop* entry = records.GetAt(i))
            list.Add(CRandomDrop{entry->Item, entry->Amount, entry->Weight});
}

void InitDropTable(SDropTable& table, const CDataSheet_Scenario& scenario)
{
    // The total is read from the sheet, not summed from the weights. It is the range for all four
    // lists, so a list whose weights add up to less leaves a chance of no drop.
    table.m_iTotalWeight = scenario.DropTotal;
    CopyDropList(table.m_aDig, scenario.Drops);
    CopyDropList(table.m_aAvatar, scenario.AvatarDrops);
    CopyDropList(table.m_aMonster, scenario.MonsterDrops);
    CopyDropList(table.m_aHero, scenario.HeroDrops);
}

CLuaParamsInts RollRandomDrop(const DropList& list, const SDropTable& table, Common::CRandom& random)
{
    // Besides skipping the draw, this keeps total - 1 from wrapping to a huge unsigned range when
    // the total is 0.
    if (table.m_iTotalWeight <= 0)
        return Nothing();
    // Signed and 64 bits wide, so that the subtractions below can pass under zero.
    int64_t r = random.Rand32Range(uint32_t(table.m_iTotalWeight - 1), 0);
    for (const CRandomDrop& entry : list)
    {
        r -= entry.m_iWeight;
        // With a total of 100 and weights 30 and 20, a draw of 35 goes to 5, then to -15, and
        // takes the second entry. A draw of 30 goes to exactly 0 and moves on, so the first entry
        // owns 0 to 29; 50 to 99 give nothing.
        if (r < 0)
        {
            CLuaParamsInts pack;
            pack.SetNumParams(2);
            pack.SetParam(0, entry.m_iFirst);
            pack.SetParam(1, entry.m_iSecond);
            return pack;
        }
    }
    return Nothing();
}

CLuaParamsInts DropItem(const SDropTable& table, int32_t kind, int8_t parentDungeon, int8_t currentDungeon,
                        Common::CRandom& random)
{
    // Returns before the generator is touched, so a unit that dies at home does not shift later
    // rolls.
    if (table.m_iTotalWeight == 0 || currentDungeon == parentDungeon)
        return Nothing();
    switch (kind)
    {
    case ECharacterType::Avatar:
        return RollRandomDrop(table.m_aAvatar, table, random);
    case ECharacterType::Monster:
    case ECharacterType::Boss:
    case ECharacterType::MiniBoss:
        return RollRandomDrop(table.m_aMonster, table, random);
    case ECharacterType::Hero:
        return RollRandomDrop(table.m_aHero, table, random);
    case ECharacterType::Worker:
    case ECharacterType::NPC:
        return Nothing();
    default:
        Common::ShowAssert("DropItem:: case not in switch");
        return Nothing();
    }
}

CLuaParamsInts DropItem(const SDropTable& table, const CActorCharacter& character, Common::CRandom& random)
{
    return DropItem(table, character.GetKind(), character.GetParentDungeon(), character.GetCurrentDungeon(),
                    random);
}

CLuaParamsInts RaidDrop(const SDropTable& table, CActorSession& session, int8_t parentDungeon,
                        int32_t raidType, int32_t difficulty)
{
    CLuaParamsInts pack;
    // Scenario raids are left out here, before the name lookup, which would otherwise assert on
    // them.
    if (table.m_iTotalWeight != 0 && raidType != kRaidScenario)
    {
        const char* name = RaidSheetName(raidType);
        if (!name)
            Common::ShowAssert("ERaidType case not in switch");
        const CDataSheet_Raid* raid =
            name ? GetSheet<CDataSheet_Raid>(session.GetHost().GetSheets(), name) : nullptr;
        if (const TSheetRecords<CDataSheet_Drop>* drops = raid ? raid->GetDrops(difficulty) : nullptr)
        {
            DropList list;
            CopyDropList(list, *drops);
            // The list comes from the raid sheet, but the range is still the scenario's total, so
            // raid weights are measured against that number.
            pack = RollRandomDrop(list, table, session.GetRandom());
        }
    }
    // Stands outside the test above, so a scenario raid, a missing sheet or an empty roll still
    // counts as a success.
    RecordGameEvent(session, AchievementRoom, EAchType::RaidSucces, parentDungeon, 1, 0, 0);
    return pack;
}

void SerializeDropTable(SDropTable& table, ZorRenderer::Serializer& s)
{
    s.SerializeInteger(&table.m_iTotalWeight);
    // The order of the lists is part of the save layout; pointers are used so that a read fills
    // the table's own lists, not copies.
    for (DropList* list : {&table.m_aDig, &table.m_aAvatar, &table.m_aMonster, &table.m_aHero})
        s.SerializeArray(*list);
}
} // namespace Gnar
