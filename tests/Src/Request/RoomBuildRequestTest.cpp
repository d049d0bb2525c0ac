// The room order on a dungeon of the sample world: its cost, a bad room index, the candidates
// the build mode tries and the scenario's restriction, the commit's payment, ids, marks, halls
// and craft order, and its saved body.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BuildOrderFixture.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Gfx/Decal.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Src/Request/Build/RoomFootprint.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
// 15 x 15 rock with open ground on row 1 (x 1..13).
std::string OpenRowGrid(int openRow = 1)
{
    std::string text;
    for (int y = 0; y < 15; ++y)
        text += (y == openRow ? "#" + std::string(13, '.') + "#" : std::string(15, '#')) + "\n";
    return text;
}

class RoomBuildRequestTest : public BuildTest::CBuildOrderTest
{
protected:
    void SetUp() override
    {
        CBuildOrderTest::SetUp();
        AddPrefab(RoomTest::kTestRoomInfos, "kitchen.room", 4);
        TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 1000);
    }
    CDataSheet_Room* Sheet() { return GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room"); }
    // The texture a build-mode decal shows after applying a sheet's decal name.
    static std::string Applied(const char* name, bool buildShader = false)
    {
        Gfx::CDecal decal;
        decal.Create(false, 0, "", true, false, true);
        decal.ChangeTextures(name, buildShader, true);
        return decal.GetHolderTexture(0);
    }
};
} // namespace

TEST_F(RoomBuildRequestTest, CostTakesTheReductionOffThePrice)
{
    ASSERT_NE(Sheet(), nullptr);
    Sheet()->Price = 130;
    CRoomBuildRequest request(&World(), kDungeon, true);
    EXPECT_EQ(request.GetCost(), 130);
    m_orders.m_economy.SetCardModifier(RoomBuildLessMana, 25);
    EXPECT_EQ(request.GetCost(), 97);
    m_orders.m_economy.SetCardModifier(RoomBuildLessMana, 100);
    EXPECT_EQ(request.GetCost(), 0);
}

TEST_F(RoomBuildRequestTest, ABadRoomIndexLeavesNoPrefabAndNoFootprint)
{
    CRoomBuildRequest request(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_NE(request.GetPrefab(), nullptr);
    EXPECT_EQ(request.GetFootprint().Count(), 9);
    EXPECT_EQ(request.GetRoomType(), 4);
    m_asserts.Clear();
    request.SwitchToRoomIndex(1);
    EXPECT_TRUE(m_asserts.Contains("index out of range for SwitchToRoomIndex"));
    EXPECT_EQ(request.GetPrefab(), nullptr);
    EXPECT_EQ(request.GetFootprint().Count(), 0);
    EXPECT_EQ(request.GetRoomType(), 0);
    request.SwitchToRoomIndex(-1);
    EXPECT_EQ(request.GetPrefab(), nullptr);
}

TEST_F(RoomBuildRequestTest, FindPlacementTakesTheFirstPlaceableCandidate)
{
    SetGrid(OpenRowGrid(2));
    CRoomBuildRequest request(&World(), kDungeon, false);
    // The room fits with its doors on row 3 only on origins of row 4 (its gateway and exit line
    // reach up to row 0): picking (7, 5) tries (7, 5), (8, 5), (7, 6), (6, 5) and then (7, 4),
    // the fifth candidate.
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 5)), At(7, 4));
    EXPECT_EQ(request.GetGhost()->GetHolderTexture(0), Applied("decal_valid"));
    // Picking (7, 6): no candidate reaches row 4 but (7, 4) (offset (0, -2), the last).
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 6)), At(7, 4));
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 9)), nullptr);
    EXPECT_EQ(request.GetGhost()->GetHolderTexture(0), Applied("decal_invalid"));
    EXPECT_NE(Applied("decal_valid"), Applied("decal_invalid"));
    // Too little Material: nowhere.
    TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 0);
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 5)), nullptr);
}

TEST_F(RoomBuildRequestTest, FindPlacementClampsAtTheBorder)
{
    // Open ground along column 13 of 16: the room turned by 270 has its doors in the column
    // right of the origin and its gateway and exit line up to column 15, so only origins of
    // column 11 fit; picking (14, 7) clamps (16, 7) to the border and finds nothing; picking
    // (13, 7) finds (11, 7) at the offset (-2, 0).
    std::string text;
    for (int y = 0; y < 15; ++y)
        text += std::string(13, '#') + ((y >= 1 && y <= 13) ? "." : "#") + "##\n";
    SetGrid(text);
    CRoomBuildRequest request(&World(), kDungeon, int32_t(270), int32_t(0));
    EXPECT_EQ(request.FindPlacement(kDungeon, At(14, 7)), nullptr); // the doors would stand on floor
    EXPECT_EQ(request.FindPlacement(kDungeon, At(13, 7)), At(11, 7));
}

TEST_F(RoomBuildRequestTest, ARestrictionAdmitsExactlyItsCellAndAngle)
{
    SetGrid(OpenRowGrid());
    const int32_t restricted = 7 + 9 * 15; // (7, 9): no placement rule holds there
    m_orders.m_scenario.SetBuildRestriction(0, restricted, 90);
    CRoomBuildRequest request(&World(), kDungeon, int32_t(90), int32_t(0));
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 9)), At(7, 9));
    EXPECT_EQ(request.FindPlacement(kDungeon, At(6, 9)), At(7, 9)); // as candidate (1, 0)
    EXPECT_EQ(request.FindPlacement(kDungeon, At(7, 4)), nullptr);  // placeable, but not the cell
    CRoomBuildRequest other(&World(), kDungeon, int32_t(0), int32_t(0));
    EXPECT_EQ(other.FindPlacement(kDungeon, At(7, 9)), nullptr); // another angle
    m_orders.m_scenario.RemoveBuildRestriction();
    SetGrid(OpenRowGrid(2));
    EXPECT_EQ(other.FindPlacement(kDungeon, At(7, 5)), At(7, 4));
}

// Rooms ordered near every edge of a 12 x 12 grid, at every angle, beside a ring of open ground
// 0 to 4 cells in from the edge: the check admits a placement only when its cells pass and its
// gateways and exit lines lie on the grid, and every admitted order commits (with its
// vestibule halls) without an assertion. On each side some placements whose cells pass are
// refused because a gateway or an exit line would leave the grid.
TEST_F(RoomBuildRequestTest, NearEveryEdgeOnlyOrdersWithTheirGatewaysOnTheGridAreAdmitted)
{
    constexpr int kSize = 12;
    // The nearest edge of a cell: 0 top, 1 right, 2 bottom, 3 left.
    auto edgeOf = [](int x, int y)
    {
        const int distances[4] = {y, kSize - 1 - x, kSize - 1 - y, x};
        return int(std::min_element(distances, distances + 4) - distances);
    };
    auto ringGrid = [](int ring)
    {
        std::string text;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
                text += std::min({x, y, kSize - 1 - x, kSize - 1 - y}) == ring ? '.' : '#';
            text += "\n";
        }
        return text;
    };
    int admitted[4] = {};
    int refusedOffTheGrid[4] = {};
    for (int ring = 0; ring <= 4; ++ring)
        for (const int32_t angle : {0, 90, 180, 270})
        {
            SetGrid(ringGrid(ring));
            const CRoomBuildRequest probe(&World(), kDungeon, angle, int32_t(0));
            ASSERT_NE(probe.GetPrefab(), nullptr);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    SCOPED_TRACE("ring " + std::to_string(ring) + " angle " + std::to_string(angle) +
                                 " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                    const bool cells = probe.GetFootprint().CheckCells(Grid(), x, y, angle);
                    const bool gateways =
                        CRoomFootprint::GatewaysOnGrid(Grid(), *probe.GetPrefab(), x, y, angle);
                    const bool placeable = probe.CheckPlacement(kDungeon, At(x, y));
                    EXPECT_EQ(placeable, cells && gateways);
                    if (cells && !gateways)
                        ++refusedOffTheGrid[edgeOf(x, y)];
                    if (!placeable)
                        continue;
                    ++admitted[edgeOf(x, y)];
                    m_asserts.Clear();
                    {
                        CRoomBuildRequest order(&World(), kDungeon, angle, int32_t(0));
                        EXPECT_TRUE(order.Commit(kDungeon, At(x, y), false, false, true));
                        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
                        m_orders.m_aRequests.RemoveAll();
                        m_orders.m_owned.clear();
                    }
                    // The next origin is checked on the unmarked grid again.
                    SetGrid(ringGrid(ring));
                }
        }
    for (int edge = 0; edge < 4; ++edge)
    {
        EXPECT_GT(admitted[edge], 0) << "edge " << edge;
        EXPECT_GT(refusedOffTheGrid[edge], 0) << "edge " << edge;
    }
}

TEST_F(RoomBuildRequestTest, CommitPaysMarksOrdersTheVestibuleAndQueuesTheTimer)
{
    // Open ground on row 1; the room on (7, 6) has its doors on row 5: its vestibule runs from
    // the middle door (7, 5) up to (7, 2).
    SetGrid(OpenRowGrid());
    ASSERT_NE(Sheet(), nullptr);
    const int32_t material = m_orders.m_economy.GetMaterial();
    const int32_t stored = m_orders.m_economy.GetStoredGoods();
    auto request = std::make_unique<CRoomBuildRequest>(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(request->Commit(kDungeon, At(7, 6), true, false, true));
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), material - Sheet()->Price);
    EXPECT_EQ(m_orders.m_economy.GetStoredGoods(), stored - Sheet()->Price);
    EXPECT_EQ(request->GetRequestId(), 1);
    EXPECT_EQ(request->GetOriginCell(), At(7, 6));
    EXPECT_EQ(request->GetStartCell(), At(7, 6));
    EXPECT_FLOAT_EQ(request->GetRemainingBuildTime(), Sheet()->BuildTime);
    // Kind bits: 0x02 cells ordered, the 0x04 cell a wall; the exit line (5..9, 2) before
    // the gateway, values 3 6 6 6 2, joins the room cells.
    EXPECT_TRUE(At(6, 6)->HasFlags(BuildRoomValidated));
    EXPECT_TRUE(At(7, 7)->HasFlags(Wall));
    EXPECT_FALSE(At(7, 7)->HasFlags(BuildRoomValidated));
    ASSERT_EQ(request->GetExitCells().Count(), 5);
    const uint32_t values[5] = {3, 6, 6, 6, 2};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(request->GetExitCells()[i].m_pCell, At(5 + i, 2)) << i;
        EXPECT_EQ(At(5 + i, 2)->m_uFlags & ExitRoomCellMask, ExitRoomCellEnable | (values[i] << 11)) << i;
    }
    EXPECT_EQ(request->GetRoomCells().Count(), 10);
    EXPECT_EQ(request->GetGhost()->GetHolderTexture(0), Applied("decal_build", true));
    // One vestibule hall, with the room order as its parent, the next id and its band.
    ASSERT_EQ(m_orders.m_aRequests.Count(), 1);
    auto* hall = dynamic_cast<CHallBuildRequest*>(m_orders.m_aRequests[0]);
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(hall->IsVestibule());
    EXPECT_EQ(hall->GetParentRequestId(), 1);
    EXPECT_EQ(hall->GetRequestId(), 2);
    EXPECT_EQ(hall->GetStartCell(), At(7, 5));
    EXPECT_EQ(hall->GetEndCell(), At(7, 2));
    EXPECT_EQ(hall->GetMarkedCells().Count(), 12);
    EXPECT_TRUE(At(6, 3)->HasFlags(BuildHallValidated | Vestibule));
    // The build timer: a kind-1 craft order of the room's type, sheet and request id.
    const CCraft* order = m_orders.m_crafter.FindRoomBuild(1);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->m_iKind, 1);
    EXPECT_EQ(order->m_iRoomType, 4);
    EXPECT_EQ(order->m_iRecipeId, m_manager.SheetNameToId("kitchen.room"));

    // A second paid order takes the next id; an unpaid one keeps 0 and pays nothing.
    CRoomBuildRequest second(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(second.Commit(kDungeon, At(3, 11), true, false, false));
    EXPECT_EQ(second.GetRequestId(), 3);
    const int32_t left = m_orders.m_economy.GetMaterial();
    CRoomBuildRequest unpaid(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(unpaid.Commit(kDungeon, At(11, 11), false, true, false));
    EXPECT_EQ(unpaid.GetRequestId(), 0);
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), left);
    EXPECT_EQ(m_orders.m_crafter.GetCrafts().Count(), 2); // the instant one queues no timer
}

TEST_F(RoomBuildRequestTest, TooLittleMaterialChangesNothing)
{
    SetGrid(OpenRowGrid());
    TestSupport::SetStock(m_orders.m_economy, ItemMaterial, Sheet()->Price - 1);
    CRoomBuildRequest request(&World(), kDungeon, int32_t(0), int32_t(0));
    EXPECT_FALSE(request.Commit(kDungeon, At(7, 6), true, false, true));
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), Sheet()->Price - 1);
    EXPECT_EQ(request.GetRequestId(), 0);
    EXPECT_TRUE(m_orders.m_aRequests.IsEmpty());
    EXPECT_TRUE(m_orders.m_crafter.GetCrafts().IsEmpty());
    for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
        EXPECT_FALSE(Grid().GetCell(i)->HasFlags(BuildMask | Wall)) << i;
    EXPECT_EQ(m_orders.m_iNextId, 1);
}

TEST_F(RoomBuildRequestTest, CommitInAnotherDungeonAssertsAndGoesOn)
{
    SetGrid(OpenRowGrid());
    CRoomBuildRequest request(&World(), kDungeon, int32_t(0), int32_t(0));
    EXPECT_TRUE(request.Commit(2, At(7, 6), false, true, false));
    EXPECT_TRUE(m_asserts.Contains("Can't validate the build request in another dungeon"));
    EXPECT_TRUE(At(6, 6)->HasFlags(BuildRoomValidated));
}

TEST_F(RoomBuildRequestTest, RoomTransformTurnsTheCornerWithTheRoom)
{
    SetGrid(OpenRowGrid());
    const Common::Vector3 centre = Grid().GetCellPosition(*At(7, 6)).ToVector3();
    struct SCase
    {
        int32_t angle;
        float cornerX, cornerY; // the corner offset from the cell's centre after turning
    };
    // 90 and 270 are exchanged: the room turns the other way round than the offsets.
    const SCase cases[] = {
        {0, -50.0f, -50.0f}, {90, -50.0f, 50.0f}, {180, 50.0f, 50.0f}, {270, 50.0f, -50.0f}};
    for (const SCase& c : cases)
    {
        Common::Quaternion rotation;
        Common::Vector3 position;
        CRoomBuildRequest::GetRoomTransform(World(), *At(7, 6), kDungeon, c.angle, rotation, position);
        // The corner as the room turns it, then turned with the dungeon's ground.
        const Common::Quaternion& ground = World().GetDungeon(kDungeon)->GetGround()->GetRotation();
        const Common::Vector3 corner = ground.RotateVector({c.cornerX, c.cornerY, 0.0f});
        EXPECT_NEAR(position.x - centre.x, corner.x, 0.01f) << c.angle;
        EXPECT_NEAR(position.y - centre.y, corner.y, 0.01f) << c.angle;
        EXPECT_NEAR(position.z - centre.z, corner.z, 0.01f) << c.angle;
    }
}

TEST_F(RoomBuildRequestTest, GhostTurnsAQuarterAndShowsOnlyForTheLocalPlayer)
{
    SetGrid(OpenRowGrid());
    CRoomBuildRequest request(&World(), kDungeon, false);
    ASSERT_NE(request.GetGhost(), nullptr);
    ZorRenderer::Link* link = request.GetGhost()->GetLink();
    ASSERT_NE(link, nullptr);
    const Common::Quaternion before = link->GetRotation();
    request.RotateQuarterTurn();
    EXPECT_EQ(request.GetAngle(), 90);
    const Common::Vector3 x = link->GetRotation().RotateVector(before.Inverse().RotateVector({1, 0, 0}));
    EXPECT_NEAR(x.x, 0.0f, 1e-5f);
    EXPECT_NEAR(x.y, -1.0f, 1e-5f); // a quarter turn clockwise about Z
    for (int i = 0; i < 3; ++i)
        request.RotateQuarterTurn();
    EXPECT_EQ(request.GetAngle(), 0);

    request.ShowGhost(false);
    EXPECT_TRUE(link->IsHidden());
    const bool local = World().GetLocalDungeonIndex() == kDungeon;
    request.ShowGhost(true);
    EXPECT_EQ(link->IsHidden(), !local);
    CRoomBuildRequest other(&World(), int8_t(kDungeon + 1), false);
    if (other.GetGhost() && other.GetGhost()->GetLink())
    {
        other.ShowGhost(false);
        other.ShowGhost(true);
        EXPECT_EQ(other.GetGhost()->GetLink()->IsHidden(), World().GetLocalDungeonIndex() != kDungeon + 1);
    }
}

TEST_F(RoomBuildRequestTest, PayingRefreshesTheStockOfStorehousesAndTreasuries)
{
    SetGrid(OpenRowGrid());
    CActorDungeon& dungeon = *World().GetDungeon(kDungeon);
    const int32_t types[] = {CRoomBuildRequest::kStorehouseType, CRoomBuildRequest::kTreasureType, 4};
    for (int i = 0; i < 3; ++i)
    {
        auto* room = new CActorRoom(World(), kDungeon, "stockroom.room", Common::Quaternion(), {});
        room->SetRoomType(types[i]);
        dungeon.AddRoom(room, uint16_t(40 + i));
    }
    std::vector<float> refreshed;
    World().SetTrace(
        [&refreshed](const char* what, float value)
        {
            if (std::string(what) == "Room::UpdateStockProps")
                refreshed.push_back(value);
        });
    CRoomBuildRequest request(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(request.Commit(kDungeon, At(7, 6), true, false, false));
    EXPECT_EQ(refreshed, (std::vector<float>{40.0f, 41.0f}));
    refreshed.clear();
    CRoomBuildRequest unpaid(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(unpaid.Commit(kDungeon, At(3, 11), false, true, false));
    EXPECT_TRUE(refreshed.empty());
    World().SetTrace(nullptr);
}

TEST_F(RoomBuildRequestTest, ThePlayerDungeonIsWhatOrdersUseByDefault)
{
    SetBuildOrderDungeonFinder(nullptr);
    CActorPlayerDungeon* player = dynamic_cast<CActorPlayerDungeon*>(World().GetDungeon(kDungeon));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(FindBuildOrderDungeon(&World(), kDungeon), static_cast<IBuildOrderDungeon*>(player));
    EXPECT_EQ(FindBuildOrderDungeon(&World(), 0), nullptr); // the central zone takes no orders
    EXPECT_EQ(FindBuildOrderDungeon(&World(), 9), nullptr);
    // A paid order draws on the player dungeon's own economy and ids.
    SetGrid(OpenRowGrid());
    TestSupport::SetStock(player->GetEconomy(), ItemMaterial, 1000);
    const int32_t material = player->GetEconomy().GetMaterial();
    const int32_t id = player->GetNextRequestId();
    CRoomBuildRequest request(&World(), kDungeon, int32_t(0), int32_t(0));
    ASSERT_TRUE(request.Commit(kDungeon, At(7, 6), true, false, true));
    EXPECT_EQ(player->GetEconomy().GetMaterial(), material - Sheet()->Price);
    EXPECT_EQ(request.GetRequestId(), id);
    ASSERT_EQ(player->GetBuildRequests().Count(), 1); // the vestibule hall
    EXPECT_EQ(player->GetBuildRequests()[0]->GetParentRequestId(), id);
}
