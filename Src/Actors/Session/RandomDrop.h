// CRandomDrop and the world's drop table: weighted loot rolls on the shared generator. A roll
// on a list hands the scripts two integers (what and how much) or nothing; the digging of a
// hall, a dead avatar, monster or hero and a won raid each roll their own list. Lockstep state.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Lua/LuaParams.h"

namespace Common
{
class CRandom;
}

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CDataSheet_Drop;
class CDataSheet_Scenario;
template <typename T> class TSheetRecords;

// One entry of a drop list: the two values handed to the scripts and the entry's weight.
class CRandomDrop
{
public:
    int32_t m_iFirst = 0;
    int32_t m_iSecond = 0;
    int32_t m_iWeight = 0;

    // Its three 32-bit words.
    void Serialize(ZorRenderer::Serializer s);
};

using DropList = Common::TArray<CRandomDrop>;

// The world's drop table: the range of every roll (0: nothing drops) and the four lists.
struct SDropTable
{
    int32_t m_iTotalWeight = 0;
    DropList m_aDig;
    DropList m_aAvatar;
    DropList m_aMonster;
    DropList m_aHero;
};

// The scenario's total and its four lists, copied in order.
void InitDropTable(SDropTable& table, const CDataSheet_Scenario& scenario);
// The entries of a sheet list, in order.
void CopyDropList(DropList& list, const TSheetRecords<CDataSheet_Drop>& records);
// One draw in 0..total - 1, then the first entry whose weight takes it below 0: {first,
// second}; the empty pack when none does. A total of 0 or less draws nothing.
CLuaParamsInts RollRandomDrop(const DropList& list, const SDropTable& table, Common::CRandom& random);
// The drop of a dead unit by its kind, its parent and its current dungeon: nothing in its own
// dungeon, for a worker or an NPC, or with a total of 0 (no draw then); another kind asserts
// "DropItem:: case not in switch".
CLuaParamsInts DropItem(const SDropTable& table, int32_t kind, int8_t parentDungeon, int8_t currentDungeon,
                        Common::CRandom& random);
// The same for a dead unit, by its own kind and dungeons.
CLuaParamsInts DropItem(const SDropTable& table, const CActorCharacter& character, Common::CRandom& random);
// The drop of a won raid of a resource kind (4, 5, 6) and difficulty (2, 3, 4) from its raid
// sheet; in every case the raid's success counts for the parent dungeon.
CLuaParamsInts RaidDrop(const SDropTable& table, CActorSession& session, int8_t parentDungeon,
                        int32_t raidType, int32_t difficulty);
// The total, then the four lists as arrays of entries; a read replaces the lists.
void SerializeDropTable(SDropTable& table, ZorRenderer::Serializer& s);
} // namespace Gnar
