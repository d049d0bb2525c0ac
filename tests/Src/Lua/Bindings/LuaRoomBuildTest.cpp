// The script functions of room orders, crafts and repairs, and the workers' functions on build
// orders, called from a script host whose functions reach the build-order fixture's world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/RoomBuildFixture.h"
#include "Support/EconomyStock.h"

using namespace Gnar;
using LuaTest::Eval;

namespace
{
class LuaRoomBuildTest : public LuaTest::CLuaWorldTest
{
protected:
    // A repair order of the room, which the player dungeon gives the worker (its only
    // available worker, off the list once it has the job).
    CRepairRequest& Order(uint16_t roomId, uint16_t worker)
    {
        Dungeon().AddAvailableWorker(World().GetCharacterById(worker));
        auto* request = new CRepairRequest(&World(), kDungeon, roomId);
        Dungeon().AddRepairRequest(request);
        Dungeon().RemoveAvailableWorker(worker);
        return *request;
    }
};

TEST_F(LuaRoomBuildTest, AScriptPlacesARoomAtOnceOrOrdersItPaid)
{
    const int32_t material = m_orders.m_economy.GetMaterial();
    const std::string room = Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, true)", Index(7, 6));
    EXPECT_NE(room, "0");
    EXPECT_NE(Dungeon().GetRoom(uint16_t(std::stoi(room))), nullptr);
    EXPECT_EQ(m_orders.m_aRequests.Count(), 0) << "an instant room leaves no order";
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), material) << "and costs nothing";

    SetGrid(LeftBlockGrid());
    EXPECT_EQ(Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, false)", Index(7, 6)), "0");
    // One paid room order (after the vestibule order of its closed gateway).
    const int32_t orders = m_orders.m_aRequests.Count();
    ASSERT_GE(orders, 1);
    const auto* paid = dynamic_cast<const CRoomBuildRequest*>(m_orders.m_aRequests[orders - 1]);
    ASSERT_NE(paid, nullptr);
    EXPECT_NE(paid->GetRequestId(), 0);
    for (int32_t i = 0; i + 1 < orders; ++i)
        EXPECT_EQ(dynamic_cast<const CRoomBuildRequest*>(m_orders.m_aRequests[i]), nullptr);
    EXPECT_LT(m_orders.m_economy.GetMaterial(), material);

    EXPECT_EQ(Call("dkAddRoomBuildRequest('nosuchroom', 1, %d, 0, false)", Index(7, 6)), "0");
    EXPECT_EQ(Lua("dkAddRoomBuildRequest('kitchen', 1, 225, 0, true)"), "0");
    EXPECT_EQ(Lua("dkAddRoomBuildRequest('kitchen', 1, -1, 0, true)"), "0");
    EXPECT_EQ(m_asserts.Count(), 2u);
    EXPECT_TRUE(m_asserts.Contains("index out of range"));
    EXPECT_EQ(Lua("dkAddRoomBuildRequest('kitchen', 1, -5, 0)"), "0");
    EXPECT_TRUE(m_asserts.Contains("dkAddRoomBuildRequest: BadArguments"));
    EXPECT_EQ(m_orders.m_aRequests.Count(), orders);
}

TEST_F(LuaRoomBuildTest, TheBuildTimeCountsDownInGameSecondsAndTheRoomIsBuilt)
{
    CRoomBuildRequest& order = Ordered();
    const int32_t id = order.GetRequestId();
    const float full = order.GetRemainingBuildTime();
    ASSERT_GT(full, 1.0f);
    World().Step(50.0f);
    EXPECT_FLOAT_EQ(std::stof(Call("dkGetUpdateBuildTime(1, %d)", id)), full);
    for (int i = 0; i < 20; ++i)
        World().Step(50.0f);
    EXPECT_NEAR(std::stof(Call("dkGetUpdateBuildTime(1, %d)", id)), full - 1.0f, 1e-3f);
    for (int i = 0; i < int(full * 20.0f) + 10; ++i)
        World().Step(50.0f);
    EXPECT_LT(std::stof(Call("dkGetUpdateBuildTime(1, %d)", id)), 0.0f) << "it keeps counting past 0";
    EXPECT_EQ(Lua("dkGetUpdateBuildTime(1, 999)"), "0");
    EXPECT_EQ(Call("dkGetRoomTypeByRequestId(1, %d)", id), "4");
    EXPECT_EQ(Lua("dkGetRoomTypeByRequestId(1, 999)"), "0");

    EXPECT_EQ(Call("dkBuildRoom(0, %d)", id), "0");
    EXPECT_TRUE(m_asserts.Contains("Specified ID does not correpond to a player dungeon! Imminent crash!"));
    EXPECT_EQ(Call("dkBuildRoom(9, %d)", id), "0");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    EXPECT_EQ(Lua("dkBuildRoom(1, 999)"), "0");
    EXPECT_FALSE(order.IsDone());
    const std::string room = Call("dkBuildRoom(1, %d)", id);
    ASSERT_NE(room, "0");
    EXPECT_TRUE(order.IsDone());
    EXPECT_NE(Dungeon().GetRoom(uint16_t(std::stoi(room))), nullptr);
    EXPECT_EQ(m_orders.m_crafter.FindRoomBuild(id), nullptr) << "the build's craft order left the queue";
    EXPECT_TRUE(m_log.Contains("Build room done"));
}

TEST_F(LuaRoomBuildTest, CraftOrdersGoToTheRoomsOfTheirType)
{
    TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 500);
    const int32_t spikes = m_manager.SheetNameToId("spikes.recipetrap");
    const int32_t sword = m_manager.SheetNameToId("Sword.recipeweapon");
    const uint16_t room =
        uint16_t(std::stoi(Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, true)", Index(7, 6))));
    ASSERT_NE(room, 0);
    const std::string at = "dkAddCraft(1, " + std::to_string(room);
    EXPECT_EQ(Lua(at + ", 5, " + std::to_string(spikes) + ", 1, 2, 3)"), "true");
    EXPECT_EQ(Lua(at + ", 4, " + std::to_string(sword) + ")"), "true");
    EXPECT_EQ(Call("dkAddCraft(1, 0, 4, %d)", sword), "false");
    EXPECT_EQ(Call("dkAddCraft(1, 999, 4, %d)", sword), "false");
    EXPECT_EQ(m_orders.m_economy.GetMaterial(), 500 - 30 - 45) << "each order paid";
    const Common::TArray<CCraft*>& orders = m_orders.m_crafter.GetCrafts();
    ASSERT_EQ(orders.Count(), 2);
    EXPECT_EQ(orders[0]->m_uRoom, room);
    EXPECT_EQ(orders[1]->m_uRoom, 0) << "the room was busy";
    // The room takes the next order with its integers, and finishes the first it works on.
    EXPECT_EQ(Call("table.concat({dkGetNextCraft(1, %d)}, ',')", room),
              "4," + std::to_string(sword) + ",0,0,0");
    EXPECT_EQ(Call("table.concat({dkGetNextCraft(1, %d)}, ',')", room), "-1,0,0,0,0") << "none waits";
    Call("dkClearCraft(1, %d)", room);
    ASSERT_EQ(orders.Count(), 1);
    EXPECT_EQ(orders[0]->m_iRecipeId, sword);
    EXPECT_EQ(Call("dkReleaseCraft(1, %d)", room), "0");
    EXPECT_EQ(orders[0]->m_uRoom, 0);
    EXPECT_EQ(Call("dkSendCraftTimer(1, %d, 5, true)", room), "0");

    m_asserts.Clear();
    Lua("dkClearCraft(1, 4242)");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Should not be here index to remove not in vecCrafts."});
    m_asserts.Clear();
    Lua("dkClearCraft(1)");
    EXPECT_TRUE(m_asserts.Contains("dkClearCraft: BadArguments"));
    // The missing key reads 0, the room of every waiting order.
    EXPECT_EQ(orders.Count(), 0);
}

TEST_F(LuaRoomBuildTest, RepairsHaveOneWorkerAndTheGaugeRunsForTheRoomsTime)
{
    // A room takes its sheet's repair time when it is made.
    GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->RepairTime = 4.0f;
    const uint16_t roomId =
        uint16_t(std::stoi(Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, true)", Index(7, 6))));
    CActorRoom* room = Dungeon().GetRoom(roomId);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Lua("dkBeginRoomRepair(1, 4321)"), "6.5");
    EXPECT_EQ(Call("dkBeginRoomRepair(1, %d)", roomId), "4");
    EXPECT_FLOAT_EQ(room->GetGaugeDuration(), 4.0f);
    EXPECT_FLOAT_EQ(room->GetGaugeFill(), 1.0f);

    const uint16_t first = Worker(2, 6);
    const uint16_t second = Worker(3, 6);
    CRepairRequest& request = Order(roomId, first);
    const std::string id = std::to_string(request.GetId());
    EXPECT_EQ(Call("dkUnregisterRepairWorker(%d)", first), "-1");
    EXPECT_EQ(Call("dkRegisterRepairWorker(%d, " + id + ")", first), "true");
    EXPECT_EQ(Call("dkRegisterRepairWorker(%d, " + id + ")", second), "false");
    EXPECT_EQ(request.GetWorker(), first);
    EXPECT_TRUE(room->IsUnderRepair());
    EXPECT_EQ(Lua("dkGetRoomFromRepairRequest(1, " + id + ")"), std::to_string(roomId));
    EXPECT_EQ(Lua("dkGetRoomFromRepairRequest(1, 999)"), "-1");

    // The worker lets go: no worker is available, so the repair is dropped.
    EXPECT_EQ(Call("dkUnregisterRepairWorker(%d)", first), id);
    EXPECT_EQ(request.GetWorker(), 0);
    EXPECT_FALSE(room->IsUnderRepair());
    EXPECT_TRUE(request.IsFinished());

    // Declared repaired through a request without a worker: nothing.
    CRepairRequest& another = Order(roomId, second);
    const std::string other = std::to_string(another.GetId());
    Call("dkSetRepaired(%d, " + other + ")", second);
    EXPECT_FALSE(another.IsFinished());
    Call("dkRegisterRepairWorker(%d, " + other + ")", second);
    Call("dkSetRepaired(%d, " + other + ")", second);
    EXPECT_TRUE(another.IsFinished());
}

TEST_F(LuaRoomBuildTest, ARepairHandedOnGoesToTheNearestAvailableWorker)
{
    const uint16_t roomId =
        uint16_t(std::stoi(Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, true)", Index(7, 6))));
    const uint16_t first = Worker(2, 6);
    const uint16_t idle = Worker(4, 6);
    CRepairRequest& request = Order(roomId, first);
    const std::string id = std::to_string(request.GetId());
    Call("dkRegisterRepairWorker(%d, " + id + ")", first);
    Dungeon().AddAvailableWorker(World().GetCharacterById(idle));
    m_host.m_kScripts.clear();
    Call("dkUnregisterRepairWorker(%d)", first);
    EXPECT_FALSE(request.IsFinished());
    EXPECT_EQ(m_host.m_kScripts,
              std::vector<std::string>{"Script:SkillRepairRoom(" + std::to_string(idle) + "," + id + ")"});
}

TEST_F(LuaRoomBuildTest, WorkersTakeOrdersOneEachAndLetThemAllGo)
{
    CRoomBuildRequest& order = Ordered();
    const int32_t id = order.GetRequestId();
    const uint16_t worker = Worker(2, 6);
    const uint16_t other = Worker(3, 6);
    EXPECT_EQ(Call("dkIsValidRequest(%d, " + std::to_string(id) + ")", worker), "true");
    EXPECT_EQ(Call("dkIsValidRequest(%d, 999)", worker), "false");
    EXPECT_EQ(Call("dkRegisterWorker(%d, " + std::to_string(id) + ")", worker), "true");
    EXPECT_EQ(Call("dkRegisterWorker(%d, " + std::to_string(id) + ")", worker), "false");
    EXPECT_EQ(Call("dkRegisterWorker(%d, " + std::to_string(id) + ")", other), "false");
    EXPECT_EQ(order.GetWorker(), worker);
    EXPECT_EQ(Call("type(dkGetNextCellToDig(%d, " + std::to_string(id) + "))", worker), "table");
    EXPECT_EQ(Call("#dkGetNextCellToDig(%d, 999)", worker), "0");
    EXPECT_EQ(Call("select('#', dkDig(%d, 999))", worker), "0");
    EXPECT_EQ(Call("dkGetRequestStartCell(%d, 999)", worker), "0");

    // A second order on the same worker: both let go at once.
    auto hall = std::make_unique<CRoomBuildRequest>(&World(), kDungeon, true);
    ASSERT_TRUE(hall->Commit(kDungeon, At(3, 9), true, false, false));
    const int32_t second = hall->GetRequestId();
    m_orders.AddRequest(std::move(hall));
    EXPECT_EQ(Call("dkRegisterWorker(%d, " + std::to_string(second) + ")", worker), "true");
    Call("dkUnregisterWorker(%d)", worker);
    for (const CBuildRequest* request : m_orders.m_aRequests)
        EXPECT_EQ(request->GetWorker(), 0);

    // The first argument of the holding functions is a dungeon, not a character.
    Call("dkSetRequestTempUnavailable(1, %d, true)", id);
    EXPECT_TRUE(order.IsTempUnavailable());
    Call("dkSetRequestTempUnavailable(1, %d, false)", id);
    EXPECT_FALSE(order.IsTempUnavailable());
    ASSERT_EQ(World().GetCharacterById(2) != nullptr, true);
    Call("dkSetRequestTempUnavailable(2, %d, true)", id);
    EXPECT_FALSE(order.IsTempUnavailable()) << "dungeon 2's orders, not the order of character 2";
    Lua("dkSetAllTempUnavailable(1, true)");
    EXPECT_TRUE(order.IsTempUnavailable());
    Call("dkSetRequestWaitBomb(1, %d)", id);
    EXPECT_TRUE(order.IsWaitingForBomb());

    Call("dkAddAvailableWorker(%d)", other);
    Call("dkAddAvailableWorker(%d)", other);
    EXPECT_EQ(Dungeon().GetAvailableWorkers().Count(), 1);
}

// An order that lists no cells and answers a cell of its own, as a dug-out order does.
class CDugOrder : public CBuildRequest
{
public:
    CDugOrder(CActorSession* session, int32_t id, int32_t answer) : CBuildRequest(session), m_iAnswer(answer)
    {
        SetDungeon(1);
        SetRequestId(id);
    }
    int32_t GetNextCellsToDig(uint16_t, CellList&) override { return m_iAnswer; }

private:
    int32_t m_iAnswer;
};

TEST_F(LuaRoomBuildTest, AnOrderWhoseCellsAreAllDugHandsOutItsOwnCellOrNothing)
{
    const uint16_t worker = Worker(2, 6);
    m_orders.AddRequest(std::make_unique<CDugOrder>(&World(), 41, 37));
    m_orders.AddRequest(std::make_unique<CDugOrder>(&World(), 42, -1));
    EXPECT_EQ(Call("table.concat(dkGetNextCellToDig(%d, 41), ',')", worker), "37");
    EXPECT_EQ(Call("#dkGetNextCellToDig(%d, 42)", worker), "0");
}

// The workers' own skill scripts of the sample data, run as a unit's action runs them: started
// as a coroutine and updated once after every step of the world, or as the unit's action while
// the units run their own AI and move, which walks a worker to where it digs.
class LuaSkillScriptTest : public LuaRoomBuildTest
{
protected:
    // The units run the sample unit and room scripts with the skill.
    void RunUnitAndRoomScripts(const char* skill)
    {
        RunUnitScripts();
        LoadDataScript("Rooms/Rooms");
        LoadSkill(skill);
    }
    void LoadSkill(const char* name) { LoadDataScript((std::string("Skills/") + name).c_str()); }
    // The worker's own action on the order, updated by the world's steps until it ends; the steps
    // it took, -1 when it did not end.
    int RunAsAction(const char* skill, uint16_t worker, int32_t order, int steps)
    {
        TLuaParams<int32_t, int32_t> params(worker, order);
        World().GetCharacterById(worker)->AddThread(skill, params, true);
        return StepWhileRunning(skill, worker, steps);
    }
    // The world's steps while the worker's action is the skill, at most the count.
    int StepWhileRunning(const char* skill, uint16_t worker, int steps)
    {
        const CActorCharacter* unit = World().GetCharacterById(worker);
        for (int step = 1; step <= steps; ++step)
        {
            World().Step(50.0f);
            if (std::string(unit->GetCurrentSkill()) != skill)
                return step;
        }
        return -1;
    }
    // Runs the skill of the worker on the order until it ends; the steps it took, -1 when it
    // did not end.
    int Run(const char* skill, uint16_t worker, int32_t order, int steps)
    {
        CLuaCoroutine record;
        TLuaParams<int32_t, int32_t> params(worker, order);
        EXPECT_TRUE(m_lua.StartCoroutine(skill, &params, &record));
        const float frame = 50.0f;
        for (int step = 1; step <= steps; ++step)
        {
            if (!record.GetThread())
                return step - 1;
            World().Step(frame);
            if (!record.Update(&frame))
                return step;
        }
        return -1;
    }
};

TEST_F(LuaSkillScriptTest, AWorkerDigsAndBuildsTheRoomThenIsIdleAgain)
{
    RunUnitAndRoomScripts("SkillBuild");
    GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->BuildTime = 1.0f;
    CRoomBuildRequest& order = Ordered();
    const uint16_t worker = Worker(2, 6);
    EXPECT_GT(RunAsAction("SkillBuild", worker, order.GetRequestId(), 600), 0);
    EXPECT_TRUE(order.IsDone());
    // Each round of cells the worker dug standing on the cell the round handed out first.
    EXPECT_GE(std::stoi(Lua("#DigStands")), 1);
    EXPECT_EQ(Lua("(function() for _, s in ipairs(DigStands) do if s[1] ~= " + std::to_string(worker) +
                  " or not s[3] then return s[2] end end return 'all' end)()"),
              "all");
    EXPECT_TRUE(m_log.Contains("Build room done"));
    EXPECT_EQ(order.GetWorker(), 0);
    ASSERT_EQ(Dungeon().GetAvailableWorkers().Count(), 1);
    EXPECT_EQ(Dungeon().GetAvailableWorkers()[0], worker);
    EXPECT_FALSE(m_log.Contains("not available yet"));
    EXPECT_FALSE(m_log.Contains("resume error"));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaSkillScriptTest, AGatewayOnTheOpenEdgeGetsAOneRowVestibuleThatIsDugBeforeTheRoom)
{
    RunUnitAndRoomScripts("SkillBuild");
    GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->BuildTime = 1.0f;
    // The turn that puts the room's gateway on the open block's edge: only its door cells
    // touch open ground, the room's own cells stand in rock.
    int32_t angle = -1;
    for (const int32_t a : {0, 90, 180, 270})
        if (angle < 0 && CRoomBuildRequest(&World(), kDungeon, a, 0).CheckPlacement(kDungeon, At(7, 6)))
            angle = a;
    ASSERT_GE(angle, 0);
    EXPECT_EQ(Lua("dkAddRoomBuildRequest('kitchen', 1, " + std::to_string(Index(7, 6)) + ", " +
                  std::to_string(angle) + ", false)"),
              "0");
    ASSERT_EQ(m_orders.m_aRequests.Count(), 2);
    auto* vestibule = dynamic_cast<CHallBuildRequest*>(m_orders.m_aRequests[0]);
    auto* room = dynamic_cast<CRoomBuildRequest*>(m_orders.m_aRequests[1]);
    ASSERT_NE(vestibule, nullptr);
    ASSERT_NE(room, nullptr);
    for (const CNavCell* cell : room->GetRoomCells())
        for (const CNavCell* open : {At(cell->m_iX - 1, cell->m_iY), At(cell->m_iX + 1, cell->m_iY),
                                     At(cell->m_iX, cell->m_iY - 1), At(cell->m_iX, cell->m_iY + 1)})
            EXPECT_TRUE(!open || !open->IsNavigable()) << "room cell " << cell->m_iX << "," << cell->m_iY;

    // The vestibule is the gateway's door row, with an id of its own.
    EXPECT_TRUE(vestibule->IsVestibule());
    EXPECT_EQ(vestibule->GetStartCell(), vestibule->GetEndCell());
    EXPECT_NE(vestibule->GetRequestId(), 0);
    EXPECT_NE(vestibule->GetRequestId(), room->GetRequestId());
    EXPECT_EQ(vestibule->GetParentRequestId(), room->GetRequestId());
    ASSERT_EQ(vestibule->GetMarkedCells().Count(), 3);
    std::vector<const CNavCell*> doorRow;
    for (const CNavCell* cell : vestibule->GetMarkedCells())
    {
        EXPECT_FALSE(cell->IsNavigable());
        EXPECT_TRUE(cell->HasFlags(BuildHallValidated));
        EXPECT_TRUE(cell->HasFlags(Vestibule));
        doorRow.push_back(cell);
    }

    // Closed off, the room is no worker's job; the worker digs the vestibule first, then the
    // room is offered, dug and built.
    const uint16_t worker = Worker(2, 6);
    EXPECT_FALSE(room->IsAvailable(worker));
    room->SetTempUnavailable(false);
    EXPECT_TRUE(vestibule->IsAvailable(worker));
    CActorCharacter* unit = World().GetCharacterById(worker);
    TLuaParams<int32_t, int32_t> params(worker, vestibule->GetRequestId());
    unit->AddThread("SkillBuild", params, true);
    for (int step = 0; step < 400 && !vestibule->IsDone(); ++step)
        World().Step(50.0f);
    ASSERT_TRUE(vestibule->IsDone());
    // The dungeon drops a finished order in its step, the stand-in list here: the skill ends
    // once its dig's animation is over.
    m_orders.m_aRequests.RemoveAt(0);
    EXPECT_GT(StepWhileRunning("SkillBuild", worker, 40), 0);
    for (const CNavCell* cell : doorRow)
        EXPECT_TRUE(cell->IsNavigable()) << "door cell " << cell->m_iX << "," << cell->m_iY;
    EXPECT_TRUE(room->IsAvailable(worker));
    EXPECT_GT(RunAsAction("SkillBuild", worker, room->GetRequestId(), 600), 0);
    EXPECT_TRUE(room->IsDone());
    EXPECT_TRUE(m_log.Contains("Build room done"));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaSkillScriptTest, AWorkerRepairsTheRoomForItsRepairTime)
{
    LoadSkill("SkillRepairRoom");
    GetSheet<CDataSheet_Room>(&m_manager, "kitchen.room")->RepairTime = 0.5f;
    const uint16_t roomId =
        uint16_t(std::stoi(Call("dkAddRoomBuildRequest('kitchen', 1, %d, 0, true)", Index(7, 6))));
    CActorRoom* room = Dungeon().GetRoom(roomId);
    ASSERT_NE(room, nullptr);
    const uint16_t worker = Worker(2, 6);
    CRepairRequest& request = Order(roomId, worker);
    // Half a second of 50 ms updates, and the update that resumes.
    EXPECT_EQ(Run("SkillRepairRoom", worker, request.GetId(), 40), 10);
    EXPECT_TRUE(request.IsFinished());
    EXPECT_FLOAT_EQ(room->GetGaugeFill(), 1.0f);
    EXPECT_EQ(Dungeon().GetAvailableWorkers().Count(), 1);
    EXPECT_FALSE(m_log.Contains("not available yet"));
}
} // namespace
