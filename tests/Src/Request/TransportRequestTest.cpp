// The transport order on the sample world's plain ground: its angle, where its item and bag lie
// (off a cell by a wall), the actions its coroutine hears and when, its life running out, picking
// up and dropping off, a carrier that gives up, and its saved record read back or refused, a bad
// drop-off cleared.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;

namespace
{
// Every test starts from its own sample world. An order made by Order() is kept by the dungeon,
// which deletes it once it has expired, so the raw pointer is good only until that step. An order
// made by Read() belongs to the test through its unique_ptr.
class TransportRequestTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        Fx().SetNextFxId(1);
    }
    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    CNavMap& Grid() { return *Local().GetGrid(); }
    // The looked-up cell is dereferenced at once, so x and y must lie on the grid. The index is
    // what orders, spawns and saved records use in place of coordinates.
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*Grid().GetCellAt(x, y)); }
    Gfx::CFxManager& Fx() { return *m_host.GetGraphicsWorld()->GetFxManager(); }
    // The dungeon's own quarter turn.
    int32_t Own() { return QuarterTurnOf(YawDegrees(Local().GetLevelNode()->GetRotation())); }
    // An order of dungeon 1 kept by the dungeon, under the id.
    CTransportRequest* Order(int32_t x, int32_t y, int32_t angle, int32_t id = 7)
    {
        // Allocated with new and handed over below: the dungeon becomes the owner, and no test
        // deletes the order itself. The angle goes to Create() raw, so a test can pass values
        // outside 0 to 359.
        auto* request = new CTransportRequest(&World());
        request->Create(1, Index(x, y), angle);
        request->SetId(id);
        Local().AddTransportRequest(request);
        return request;
    }
    CActorCharacter* Worker(int32_t x, int32_t y)
    {
        return World().SpawnCharacter(1, Index(x, y), "Imp.character", 1, 0, true);
    }
    // Where the bag of an order lies by its cell and angle.
    Common::FixedVector3 BagPlace(int32_t cell, int32_t angle)
    {
        // Works out the expected place independently of the request. Each row of the table is the
        // one before turned by a quarter: (along, -across) at 0 becomes (across, along) at 90. The
        // angle must already be wrapped, as 360 / 90 would index a fifth row. Only x and y move;
        // the height stays the cell's.
        Common::FixedVector3 at = Grid().GetCellPosition(*Grid().GetCell(cell));
        const int64_t along = CTransportRequest::kBagAlong;
        const int64_t across = CTransportRequest::kBagAcross;
        const int64_t offsets[4][2] = {
            {along, -across}, {across, along}, {-along, across}, {-across, -along}};
        at.x += offsets[angle / 90][0];
        at.y += offsets[angle / 90][1];
        return at;
    }
    // The bytes with the little-endian value of width bytes at the offset.
    static SerialTest::Bytes With(SerialTest::Bytes bytes, size_t at, int width, uint32_t value)
    {
        // The lowest byte goes first: 400 in four bytes is 90 01 00 00. A width of 0 changes
        // nothing, which is how the "as written" cases get the untouched record. The bytes came in
        // by value, so the caller's copy stays good for the next case.
        for (int b = 0; b < width; ++b)
            bytes[at + size_t(b)] = uint8_t(value >> (8 * b));
        return bytes;
    }
    std::unique_ptr<CTransportRequest> Read(const SerialTest::Bytes& bytes)
    {
        // The stream works on memory it is given as a mutable pointer, so the bytes are copied
        // first, and the copy is declared before the stream to outlive it.
        std::string copy(bytes.begin(), bytes.end());
        ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        ZorRenderer::SerializationManager manager;
        // The order looks for its dungeon through its world, so the manager has to know the world
        // before the record is read.
        manager.SetOwner(&World());
        auto read = std::make_unique<CTransportRequest>();
        // The world reads its dungeons before its orders find theirs.
        const bool done = manager.SerializeRoot(*read, &stream) && read->OnWorldRead(manager, World());
        // Null stands for a refusal at either stage: a record that does not parse, or one whose
        // values do not fit the world. The second stage runs only when the first succeeded.
        return done ? std::move(read) : nullptr;
    }
};

// Angles wrap into 0 to 359 from both sides: -90 gives 270 and 450 gives 90. The largest int32
// shows that wrapping does not round to a quarter: 2147483647 is 360 * 5965232 + 127, so 127 is
// left. Adding 360 to that value before taking the remainder would overflow.
TEST_F(TransportRequestTest, TheAngleIsAQuarterTurnAndTheBagLiesBesideItsCell)
{
    struct Case
    {
        int32_t given;
        int32_t angle;
    };
    for (const Case& c :
         {Case{-90, 270}, Case{450, 90}, Case{0, 0}, Case{180, 180}, Case{360, 0}, Case{-180, 180}})
    {
        SCOPED_TRACE(c.given);
        CTransportRequest* request = Order(6, 6, c.given);
        EXPECT_EQ(request->GetAngle(), c.angle);
        EXPECT_EQ(request->GetState(), TransportValidated);
        EXPECT_FLOAT_EQ(request->GetLife(), 30.0f) << "the sample configuration's time";
        ASSERT_NE(request->GetBag(), nullptr);
        // The bag is expected relative to the cell the order reports, since an item may be moved
        // off the cell it was asked for.
        EXPECT_EQ(request->GetBag()->GetLink().GetPosition(), BagPlace(request->GetCell(), c.angle));
        EXPECT_TRUE(request->GetBag()->IsAttachable());
        EXPECT_STREQ(request->GetBag()->GetDesc().m_szModelFile, "models/weapons/worker_medium_bag.mdl");
        EXPECT_STREQ(request->GetBag()->GetDesc().m_szTrailBone1, "weapon_01");
        EXPECT_STREQ(request->GetBag()->GetDesc().m_szName, "undefined");
        ASSERT_NE(request->GetCoroutine(), nullptr);
        const Gfx::CFx* loot = Fx().GetFx(request->GetLootFxId());
        ASSERT_NE(loot, nullptr);
        EXPECT_STREQ(loot->m_pObject->GetDesc().m_szModelFile, "fx/loot.fx");
        EXPECT_EQ(loot->m_position.z, CTransportRequest::kLootHeight);
        // The pick-up side turns with the angle against the dungeon's own turn.
        const int32_t sides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        // Adding 360 keeps the remainder from going negative, which would index before the table.
        // With a dungeon turned by 90 and an angle of 0, (0 - 90 + 360) % 360 is 270, so side 3,
        // and the pick-up cell is (5, 6). When both turns are equal, side 0 gives (6, 5).
        const int32_t side = ((c.angle - Own() + 360) % 360) / 90;
        EXPECT_EQ(request->GetPickUpCell(), Index(6 + sides[side][0], 6 + sides[side][1]));
    }
    // No message means that no order in the loop met a wall, so the cells checked above are those
    // of an item left on (6, 6).
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A script's largest angle turns without overflowing.
    EXPECT_EQ(Order(6, 6, INT32_MAX)->GetAngle(), 127);
}

TEST_F(TransportRequestTest, AnItemByAWallMovesToTheFirstOpenCellOfItsSquare)
{
    // Everything within two cells of (10, 10) lies by a wall, but for (9, 11) and (12, 8).
    for (int32_t x = 8; x <= 12; ++x)
        for (int32_t y = 8; y <= 12; ++y)
        {
            // All 25 cells are made navigable, so that the wall distance alone decides which of
            // them count as open.
            CNavCell& cell = *Grid().GetCellAt(x, y);
            cell.m_uFlags |= Navigable;
            cell.m_uWallDistance = 1;
        }
    Grid().GetCellAt(9, 11)->m_uWallDistance = 2;
    Grid().GetCellAt(12, 8)->m_uWallDistance = 3;
    // The two open cells tell the scan orders apart: with x outer, (9, 11) is met first; with y
    // outer, (12, 8) would be. Using the dungeon's own turn as the angle puts the pick-up cell one
    // lower in y, at (9, 10).
    CTransportRequest* request = Order(10, 10, Own());
    EXPECT_EQ(request->GetCell(), Index(9, 11)) << "x outer, y inner";
    EXPECT_EQ(request->GetPickUpCell(), Index(9, 10));
    EXPECT_EQ(request->GetBag()->GetLink().GetPosition(), BagPlace(Index(9, 11), request->GetAngle()));
    // Nothing open: the item stays, with a warning.
    Grid().GetCellAt(9, 11)->m_uWallDistance = 1;
    // This cell keeps its wall distance of 3 and loses only its flag, so the search must ask for
    // both. The first order raised no message, or the exact comparison below would find more than
    // one.
    Grid().GetCellAt(12, 8)->m_uFlags &= uint16_t(~Navigable);
    CTransportRequest* stuck = Order(10, 10, Own(), 8);
    EXPECT_EQ(stuck->GetCell(), Index(10, 10));
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Bag will be next to wall... could be non pickable!"});
}

TEST_F(TransportRequestTest, ActionsReachTheCoroutineNowOrAtItsNextUpdate)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
    CTransportRequest* request = Order(6, 6, 0);
    ASSERT_TRUE(scripts.Lua().StartCoroutine("TransportWatch", nullptr, request->GetCoroutine()));
    request->SetWorker(12);
    // The drop-off cell is chosen inside this call, so it has to come before the expected strings
    // are built from GetDropOffCell().
    request->SetDropOffCell(Index(3, 3), 1);
    const std::string cells =
        std::to_string(request->GetCell()) + " " + std::to_string(request->GetPickUpCell());
    const std::string drop = std::to_string(request->GetDropOffCell()) + " " + std::to_string(Index(3, 3));
    struct Case
    {
        int32_t action;
        bool now;
        std::string heard;
    };
    // The recorded text starts with the action's number, followed in all cases but the first by
    // the worker, 12. Only the first action is heard inside ResumeRequest(); the rest wait for
    // Step(). Checking again after the step also shows that the action heard at once is not heard
    // a second time.
    for (const Case& c : {Case{TransportIsAvailable, true, "TransportWatch 0 1"},
                          Case{TransportGetPickUpCell, false, "TransportWatch 1 12 1 " + cells},
                          Case{TransportGetDropOffCell, false, "TransportWatch 2 12 1 " + drop},
                          Case{TransportArrived, false, "TransportWatch 3 12"},
                          Case{TransportDropOff, false, "TransportWatch 4 12 1 " + drop},
                          Case{TransportTimerExpired, false, "TransportWatch 5 12"},
                          Case{TransportUnregistered, false, "TransportWatch 6 12"}})
    {
        SCOPED_TRACE(c.action);
        scripts.ClearRecorded();
        request->ResumeRequest(c.action);
        EXPECT_EQ(scripts.Recorded(), c.now ? c.heard : "");
        request->Step(50.0f);
        EXPECT_EQ(scripts.Recorded(), c.heard);
    }
    scripts.ClearRecorded();
    // 7 is one past the last action. It must neither reach the script now nor stay queued for the
    // step. The single message also proves that the seven real actions raised none.
    request->ResumeRequest(7);
    request->Step(50.0f);
    EXPECT_EQ(scripts.Recorded(), "");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"ResumeRequest switch missing case"});
}

TEST_F(TransportRequestTest, ALifeThatRunsOutTellsTheScriptThenExpiresAndTheOrderGoes)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
    CTransportRequest* request = Order(6, 6, 0);
    ASSERT_TRUE(scripts.Lua().StartCoroutine("TransportWatch", nullptr, request->GetCoroutine()));
    // Life counts in seconds and steps in milliseconds: 0.08 less 0.05 leaves 0.03 after the first
    // step and -0.02 after the second. Both steps go to the order directly, so the dungeon has no
    // chance to remove it yet.
    request->SetLife(0.08f);
    request->Step(50.0f);
    request->Step(50.0f);
    EXPECT_LE(request->GetLife(), 0.0f);
    EXPECT_EQ(request->GetState(), TransportValidated);
    EXPECT_EQ(scripts.Recorded(), "") << "at the next update";
    // The next step: the script hears it, the order expires, and the dungeon deletes it.
    Local().Step(50.0f);
    // From here the request pointer is dangling, so the order is looked up by its id. The 0 in the
    // recorded text is the worker: nobody had taken the order.
    EXPECT_EQ(scripts.Recorded(), "TransportWatch 5 0");
    EXPECT_EQ(Local().GetTransportRequest(7), nullptr);
    // A carried item's life does not run.
    CTransportRequest* carried = Order(6, 6, 0, 9);
    carried->SetState(TransportPickedUp);
    // A full second would bring a running life from 30 down to 29.
    carried->Step(1000.0f);
    EXPECT_FLOAT_EQ(carried->GetLife(), 30.0f);
}

TEST_F(TransportRequestTest, APickUpFromFarAwayIsLoggedAndOneNearbyTakesTheItem)
{
    CTransportRequest* request = Order(6, 6, 0);
    // Two cells from the item at (6, 6) is too far, while the worker at (7, 7) below, a diagonal
    // neighbour, is near enough. The refusal must leave the state unchanged, so that the second
    // worker can still take the same item.
    CActorCharacter* far = Worker(8, 6);
    EXPECT_FALSE(request->PickUpItem(*far));
    const std::string line = "PickUpItem by " + std::to_string(far->GetId()) + " for request 7 failed";
    EXPECT_TRUE(m_log.Contains(line)) << line;
    EXPECT_EQ(request->GetState(), TransportValidated);
    CActorCharacter* near = Worker(7, 7);
    // Kept before the pick-up, which resets the order's own id to -1; without it the fading effect
    // could not be found.
    const int32_t loot = request->GetLootFxId();
    EXPECT_TRUE(request->PickUpItem(*near));
    EXPECT_EQ(request->GetState(), TransportPickedUp);
    EXPECT_EQ(request->GetLootFxId(), -1);
    const Gfx::CFx* fading = Fx().GetFx(loot);
    EXPECT_TRUE(fading == nullptr || fading->m_iState != Gfx::CFx::STATE_PLAYING) << "fading out";
}

TEST_F(TransportRequestTest, ACarrierThatGivesUpDropsTheBagOnItsCellAndTheItemWaitsAgain)
{
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
    CTransportRequest* request = Order(6, 6, 0);
    ASSERT_TRUE(scripts.Lua().StartCoroutine("TransportWatch", nullptr, request->GetCoroutine()));
    CActorCharacter* worker = Worker(6, 7);
    request->SetWorker(worker->GetId());
    ASSERT_TRUE(request->PickUpItem(*worker));
    CActorWeapon* hand = worker->GetHand(0);
    // PickUpItem() changes the order, and this call puts the bag in the hand and makes it a child
    // of the worker's object. Both are needed before giving up has a bag to take back.
    hand->EquipTransportObject(1, request->GetId());
    ASSERT_EQ(hand->GetObject(), request->GetBag());
    EXPECT_EQ(hand->GetTransportRequest(), 7);
    EXPECT_EQ(request->GetBag()->GetParent(), worker->GetRenderObject());
    // A low life and a far cell are set first, so that the full 30 and the cell (12, 14) can only
    // come from the unregistering.
    request->SetLife(3.0f);
    worker->SetPosition(Grid().CellToPosition(12, 14), true);
    request->UnregisterWorker(worker);
    EXPECT_EQ(request->GetWorker(), 0);
    EXPECT_EQ(request->GetState(), TransportValidated);
    EXPECT_FLOAT_EQ(request->GetLife(), 30.0f) << "a full life";
    EXPECT_EQ(request->GetCell(), Index(12, 14));
    EXPECT_EQ(request->GetBag()->GetParent(), nullptr);
    EXPECT_EQ(request->GetBag()->GetLink().GetPosition(), BagPlace(Index(12, 14), 0));
    EXPECT_NE(Fx().GetFx(request->GetLootFxId()), nullptr) << "the loot effect is back";
    EXPECT_EQ(hand->GetObject(), nullptr);
    EXPECT_EQ(hand->GetTransportRequest(), -1);
    request->Step(50.0f);
    // The script hears of it one step later and still gets the old worker's id, although
    // GetWorker() has been 0 since the call.
    EXPECT_EQ(scripts.Recorded(), "TransportWatch 6 " + std::to_string(worker->GetId()));
}

TEST_F(TransportRequestTest, DroppingOffAtTheTargetDeliversAndWithoutAWorkerSaysSo)
{
    CTransportRequest* request = Order(6, 6, 0);
    // The target's first navigable edge neighbour is the drop-off cell.
    for (CNavCell* cell : {Grid().GetCellAt(3, 2), Grid().GetCellAt(3, 4), Grid().GetCellAt(2, 3)})
        cell->m_uFlags &= uint16_t(~Navigable);
    // With the other three edge neighbours closed, (4, 3) is the only cell the choice can fall on.
    // The loop below finds it in the grid's neighbour order, using 0 as "not found yet".
    Grid().GetCellAt(4, 3)->m_uFlags |= Navigable;
    request->SetDropOffCell(Index(3, 3), 1);
    Common::TArray<CNavCell*> order;
    Grid().GetNeighbours4(order, 3, 3);
    int32_t expected = 0;
    for (const CNavCell* cell : order)
        if (cell->IsNavigable() && expected == 0)
            expected = Grid().GetCellIndex(*cell);
    EXPECT_EQ(request->GetDropOffCell(), expected);
    EXPECT_EQ(request->GetDropOffTarget(), Index(3, 3));
    CActorCharacter* worker = Worker(6, 7);
    ASSERT_TRUE(request->PickUpItem(*worker));
    worker->GetHand(0)->EquipTransportObject(1, 7);
    EXPECT_TRUE(request->DropOff(worker, true));
    EXPECT_EQ(request->GetCell(), expected);
    EXPECT_EQ(request->GetState(), TransportValidated);
    EXPECT_EQ(worker->GetHand(0)->GetObject(), nullptr);
    // Without a worker the result follows the second argument, false then true, and each call
    // raises the message once.
    EXPECT_FALSE(request->DropOff(nullptr, false));
    EXPECT_TRUE(request->DropOff(nullptr, true));
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Dropping off Item with no worker",
                                                              "Dropping off Item with no worker"}));
}

TEST_F(TransportRequestTest, ASaveTakenWhileTheItemIsCarriedReadsBackWithTheBagOnItsCell)
{
    // An angle of 90 and an item kind of 3 are unlikely to be defaults, so a field lost in the
    // record would show.
    CTransportRequest* request = Order(6, 6, 90);
    request->SetItemKind(3);
    CActorCharacter* worker = Worker(6, 7);
    request->SetWorker(worker->GetId());
    ASSERT_TRUE(request->PickUpItem(*worker));
    worker->GetHand(0)->EquipTransportObject(1, 7);
    // The carrier walks away before the save. The bag read back must lie at the order's cell and
    // not at (15, 15), and hang on no parent.
    worker->SetPosition(Grid().CellToPosition(15, 15), true);
    const SerialTest::Bytes saved = SerialTest::WriteBytes(*request);
    std::unique_ptr<CTransportRequest> read = Read(saved);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetState(), TransportPickedUp);
    EXPECT_EQ(read->GetWorker(), worker->GetId());
    EXPECT_EQ(read->GetCell(), request->GetCell());
    EXPECT_EQ(read->GetPickUpCell(), request->GetPickUpCell());
    EXPECT_EQ(read->GetItemKind(), 3);
    EXPECT_EQ(read->GetAngle(), 90);
    ASSERT_NE(read->GetBag(), nullptr);
    EXPECT_EQ(read->GetBag()->GetParent(), nullptr);
    EXPECT_EQ(read->GetBag()->GetLink().GetPosition(), BagPlace(request->GetCell(), 90));
    EXPECT_NE(Fx().GetFx(read->GetLootFxId()), nullptr) << "the loot effect is on";
    // Writing the read order again must give the same bytes, which also covers fields that have no
    // check of their own here.
    EXPECT_EQ(SerialTest::WriteBytes(*read), saved);
    // The read order is destroyed at the end of this body, before the fixture's world, and by then
    // names no worker.
    read->SetWorker(0);
}

TEST_F(TransportRequestTest, ARecordOffItsDungeonOrOutOfItsValuesIsRefused)
{
    CTransportRequest* request = Order(6, 6, 0);
    const SerialTest::Bytes good = SerialTest::WriteBytes(*request);
    // Offsets in the record: dungeon byte 6, cell 7, pick-up cell 11, state 28, life 40, angle 44.
    struct Case
    {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
        bool read;
    };
    for (const Case& c :
         {Case{"as written", 0, 0, 0, true}, Case{"the central zone", 6, 1, 0, false},
          Case{"no dungeon", 6, 1, 9, false}, Case{"the other player", 6, 1, 2, true},
          Case{"a cell off the grid", 7, 4, 400, false}, Case{"a negative cell", 7, 4, 0xFFFFFFFFu, false},
          Case{"a pick-up cell off the grid", 11, 4, 401, false}, Case{"an unknown state", 28, 4, 4, false},
          Case{"state None", 28, 4, 0xFFFFFFFFu, true},
          Case{"a life that is no number", 40, 4, 0x7FC00000u, false},
          Case{"an angle of 45", 44, 4, 45, false}})
    {
        SCOPED_TRACE(c.what);
        // The untouched record must read, so each refusal comes from the one patched value.
        // 0xFFFFFFFF is -1 as a signed number: refused as a cell but accepted as state None.
        // 0x7FC00000 is a float NaN, which a plain comparison with a limit can let through.
        EXPECT_EQ(Read(With(good, c.at, c.width, c.value)) != nullptr, c.read);
    }
}

TEST_F(TransportRequestTest, ADropOffOnNoPlayerDungeonsGridIsLoggedAndClearedAndTheItemStays)
{
    CTransportRequest* request = Order(6, 6, 0);
    // Makes sure the target (10, 10) has at least one navigable neighbour. Otherwise no drop-off
    // cell might be chosen, and the record would not hold the values the cases patch.
    Grid().GetCellAt(11, 10)->m_uFlags |= Navigable;
    request->SetDropOffCell(Index(10, 10), 1);
    ASSERT_NE(request->GetDropOffCell(), 0);
    const SerialTest::Bytes good = SerialTest::WriteBytes(*request);
    // Offsets in the record: drop-off dungeon byte 15, drop-off cell 16.
    struct Case
    {
        const char* what;
        uint8_t dungeon;
        uint32_t cell;
        bool kept;
    };
    const uint32_t cell = uint32_t(request->GetDropOffCell());
    // Dungeon 0 is accepted only together with cell 0, the pair for "none chosen yet"; with a real
    // cell it is refused. A bad pair costs the order its drop-off and nothing more.
    for (const Case& c :
         {Case{"as written", 1, cell, true}, Case{"the other player's dungeon", 2, cell, true},
          Case{"none chosen yet", 0, 0, true}, Case{"a cell off the grid", 1, 400, false},
          Case{"a negative cell", 1, 0xFFFFFFFFu, false}, Case{"the central zone", 0, cell, false},
          Case{"no dungeon", 9, cell, false}})
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or the message of an earlier bad drop-off would count for a later
        // good one.
        m_log.Clear();
        std::unique_ptr<CTransportRequest> read = Read(With(With(good, 15, 1, c.dungeon), 16, 4, c.cell));
        ASSERT_NE(read, nullptr) << "the order itself loads";
        EXPECT_EQ(m_log.Contains("its drop-off"), !c.kept);
        EXPECT_EQ(read->GetDropOffDungeon(), c.kept ? int8_t(c.dungeon) : 0);
        EXPECT_EQ(read->GetDropOffCell(), c.kept ? int32_t(c.cell) : 0);
        // The target is not patched, so it survives even in the "none chosen yet" case. When the
        // drop-off is cleared, the target goes to 0 with it.
        EXPECT_EQ(read->GetDropOffTarget(), c.kept ? Index(10, 10) : 0);
        EXPECT_EQ(read->GetCell(), request->GetCell()) << "the item lies where it lay";
        EXPECT_EQ(read->GetState(), TransportValidated);
        ASSERT_NE(read->GetBag(), nullptr);
        EXPECT_EQ(read->GetBag()->GetLink().GetPosition(), BagPlace(request->GetCell(), 0));
    }
}
} // namespace
