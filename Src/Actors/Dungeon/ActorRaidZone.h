// CActorRaidZone: the dungeon a squad raids at a point of the world map, built from a raid
// dungeon sheet. It keeps its raid, its raid dungeon and its point, runs the raid dungeon's start
// function, answers the raid dungeon's gateway cell and saves its sheets by name.
#pragma once

#include "Src/Actors/Dungeon/ActorDungeon.h"

namespace Gnar
{
class CDataSheet_Raid;
class CDataSheet_RaidDungeon;

// The first element of an ordered slot list: an empty list shows "Position out of Range", a list
// without capacity "Position out of Max Range" (and gives the buffer's first element).
template <typename List> auto GetFirstSlot(const List& list)
{
    return list.GetAt(0);
}

class CActorRaidZone : public CActorDungeon
{
public:
    static constexpr const char* kDefaultStartFunction = "Raid";
    // A sheet name in the saved body: 64 bytes with its terminator.
    static constexpr int kSavedNameSize = 64;

    explicit CActorRaidZone(CActorSession& session);

    uint32_t GetClassId() const override;
    // Sets the zone up from the world-map point's raid (its first raid dungeon when none is
    // given) and lays the raid dungeon's level out; always true.
    bool Init(const CDataSheet_Raid* raid, int8_t index, const CDataSheet_RaidDungeon* raidDungeon,
              int32_t pointId);
    // Whatever the target: the raid dungeon sheet's gateway cell (0 without a sheet).
    int32_t GetGatewayCell(int32_t target) const override;
    // No gateway leads anywhere else and no character leaves by one.
    bool HasGatewayTo(int32_t dungeon) const override;
    bool CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const override;
    // Runs the raid dungeon's start function ("Raid" when it names none) with the index and
    // the world-map point under the root coroutine.
    bool Start() override;
    // The base body, the raid's and the raid dungeon's names in 64 bytes each, the point id.
    void Serialize(ZorRenderer::Serializer s) override;

    const CDataSheet_Raid* GetRaid() const { return m_pRaid; }
    const CDataSheet_RaidDungeon* GetRaidDungeon() const { return m_pRaidDungeon; }
    int32_t GetPointId() const { return m_iPointId; }

private:
    using CActorDungeon::Init;

    const CDataSheet_Raid* m_pRaid = nullptr;
    const CDataSheet_RaidDungeon* m_pRaidDungeon = nullptr;
    int32_t m_iPointId = -1;
};
} // namespace Gnar
