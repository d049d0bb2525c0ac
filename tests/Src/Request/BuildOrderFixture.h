// A fixture for build-order tests: the sample world with its dungeon 1 standing on a grid of
// the text form of tests/Support/AsciiCellMap.h, a level holding test room prefabs, and a
// player-dungeon side of its own that keeps the economy, crafter, scenario state, request ids
// and request list, and records the decoration calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomFixture.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Level/Level.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Session/SessionFixture.h"
#include "Support/AsciiCellMap.h"

namespace BuildTest
{
class CFakeOrderDungeon : public Gnar::IBuildOrderDungeon
{
public:
    Gnar::CDungeonEconomy* GetOrderEconomy() override { return &m_economy; }
    Gnar::CActorCrafter* GetOrderCrafter() override { return &m_crafter; }
    Gnar::CDungeonScenario* GetOrderScenario() override { return &m_scenario; }
    int32_t TakeRequestId() override { return m_iNextId++; }
    const Common::TArray<Gnar::CBuildRequest*>& GetRequests() const override { return m_aRequests; }
    void AddRequest(std::unique_ptr<Gnar::CBuildRequest> request) override
    {
        m_aRequests.Add(request.get());
        m_owned.push_back(std::move(request));
    }
    void RemoveRequest(int32_t id) override { m_removed.push_back(id); }
    void RemoveHallPropsAt(int32_t cell) override { m_propsRemoved.push_back(cell); }
    void PlaceHallLights(int32_t centre, bool vestibule, int32_t dx, int32_t dy) override
    {
        m_lights.push_back(std::to_string(centre) + (vestibule ? " vestibule " : " hall ") +
                           std::to_string(dx) + "," + std::to_string(dy));
    }

    Gnar::CDungeonEconomy m_economy;
    Gnar::CActorCrafter m_crafter;
    Gnar::CDungeonScenario m_scenario;
    int32_t m_iNextId = 1;
    Common::TArray<Gnar::CBuildRequest*> m_aRequests;
    std::vector<std::unique_ptr<Gnar::CBuildRequest>> m_owned;
    std::vector<int32_t> m_removed;
    std::vector<int32_t> m_propsRemoved;
    std::vector<std::string> m_lights;
};

class CBuildOrderTest : public SessionTest::CSessionTest
{
protected:
    static constexpr int8_t kDungeon = 1;

    void SetUp() override
    {
        InitWorld();
        ASSERT_NE(World().GetDungeon(kDungeon), nullptr);
        ASSERT_NE(World().GetDungeon(kDungeon)->GetGround(), nullptr);
        Gnar::SetBuildOrderDungeonFinder([this](Gnar::CActorSession*, int8_t dungeon)
                                         { return dungeon == kDungeon ? &m_orders : nullptr; });
        Gnar::CLevel::SetCurrent(&m_level);
        m_orders.m_crafter.SetSession(&World());
        m_orders.m_crafter.Init(kDungeon, 0);
        // The order side's economy stores in dungeon 1's rooms with the world's configuration.
        m_orders.m_economy = Gnar::CDungeonEconomy(&World());
        m_orders.m_economy.Init(kDungeon, 0);
    }
    void TearDown() override
    {
        m_orders.m_aRequests.RemoveAll();
        m_orders.m_owned.clear();
        Gnar::SetBuildOrderDungeonFinder(nullptr);
        Gnar::CLevel::SetCurrent(nullptr);
    }

    // Dungeon 1's ground and grid become the text's cells.
    Gnar::CNavMap& SetGrid(const std::string& text)
    {
        TestSupport::SAsciiCellMap map;
        EXPECT_TRUE(TestSupport::ReadAsciiCellMap(text, map));
        Gnar::Gfx::CGround& ground = *World().GetDungeon(kDungeon)->GetGround();
        EXPECT_TRUE(ground.Build(uint32_t(map.m_iWidth) * 100, uint32_t(map.m_iHeight) * 100,
                                 ground.GetOctreeIndex()));
        Gnar::CNavMap& grid = *ground.GetGrid();
        for (int32_t i = 0; i < int32_t(map.m_cells.size()); ++i)
        {
            grid.GetCell(i)->m_uFlags = map.m_cells[size_t(i)].m_uFlags;
            grid.GetCell(i)->m_uTileType = map.m_cells[size_t(i)].m_uTileType;
        }
        grid.UpdateWallDistance(0, map.m_iWidth, 0, map.m_iHeight);
        return grid;
    }
    Gnar::CNavMap& Grid() { return *World().GetDungeon(kDungeon)->GetGrid(); }
    Gnar::CNavCell* At(int32_t x, int32_t y) { return Grid().GetCellAt(x, y); }

    // Registers a prefab under a registration name (a room sheet's, for its price and time).
    void AddPrefab(const std::string& infos, const char* name, int32_t roomType = 0)
    {
        auto prefab = RoomTest::MakePrefab(infos, name);
        prefab->SetRoomType(roomType);
        prefab->SetRegistrationName(name);
        m_level.GetRoomPrefabs().Append(prefab.release());
    }

    CFakeOrderDungeon m_orders;
    Gnar::CLevel m_level;
};
} // namespace BuildTest
