// CActorRaidZone: the dungeon a squad raids at a point of the world map, built from a raid
// dungeon sheet. This small form keeps its sheets and point and runs its start function.
#pragma once

#include "Src/Actors/Dungeon/ActorDungeon.h"

namespace Gnar
{
class CDataSheet_Raid;
class CDataSheet_RaidDungeon;

class CActorRaidZone : public CActorDungeon
{
public:
    static constexpr const char* kDefaultStartFunction = "Raid";

    explicit CActorRaidZone(CActorSession& session);

    uint32_t GetClassId() const override;
    bool Init(const CDataSheet_Raid* raid, int8_t index, const CDataSheet_RaidDungeon* raidDungeon,
              int32_t pointId);
    // Runs the raid dungeon's start function ("Raid" when it names none) with the index.
    void Start() override;
    // The base body, then the raid and raid dungeon sheet ids and the world-map point.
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
