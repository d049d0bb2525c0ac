// The item script functions: transport orders made, found, carried and answered by their own
// script; and the loot of a dead unit: a roll of its kind's list on the shared generator, its
// values as separate results; nothing, and no draw, in its own dungeon, for a worker or for an
// id of no unit.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Support/LogCapture.h"

using namespace Gnar;

namespace
{
// Checks the death drop function by evaluating it as Lua text and counting how far the world's
// shared generator moves. A test fills the drop table first, since the expected values come from
// its single monster entry, and calls Reseed() before it reads Draws().
class LuaItemTest : public LuaTest::CLuaWorldTest
{
protected:
    // Every monster's roll gives its entry; a hero's list has none.
    void FillDropTable()
    {
        // The table's total weight equals the 10 in the last field of the only monster entry, so
        // the entry is hit whatever number is drawn, and tests can expect 7 and 30 without knowing
        // the roll.
        SDropTable& table = World().GetDropTable();
        table.m_iTotalWeight = 10;
        table.m_aMonster.RemoveAll();
        table.m_aMonster.Add({7, 30, 10});
        table.m_aHero.RemoveAll();
    }
    // The table constructor gathers all results and concat joins them, so two results read "7,30"
    // and none reads "". A single string "7,30" would look the same, which is why the number of
    // results is checked apart with select.
    std::string Drop(uint16_t id)
    {
        return Lua("table.concat({dkCharacterDeathDrop(" + std::to_string(id) + ")}, ',')");
    }
    // Draws of the shared generator since the last reseed (one draw made at the reseed itself,
    // so the count does not wrap within a test).
    void Reseed()
    {
        World().GetRandom().Seed(7);
        World().GetRandom().Rand32();
        // Taken after the extra draw, so Draws() gives 0 straight after a reseed.
        m_iBase = World().GetRandom().GetIndex();
    }
    // A plain difference of positions, valid only after Reseed() and while the generator's index
    // has not wrapped.
    int Draws() { return World().GetRandom().GetIndex() - m_iBase; }

    int m_iBase = 0;
};

TEST_F(LuaItemTest, AUnitThatDiedOutsideItsDungeonRollsTheListOfItsKind)
{
    FillDropTable();
    // The first argument is the dungeon a unit belongs to and the fourth the one it stands in:
    // away belongs to kDungeon but stands in 0, while home differs from it only by standing in its
    // own.
    CActorCharacter* away = World().SpawnCharacter(kDungeon, 5, "Warrior.character", 0, 0, 0);
    CActorCharacter* home = World().SpawnCharacter(kDungeon, 5, "Warrior.character", kDungeon, 0, 0);
    CActorCharacter* worker = World().SpawnCharacter(kDungeon, 5, "Imp.character", 0, 0, 0);
    CActorCharacter* hero = World().SpawnCharacter(2, 5, "Archer.character", 0, 0, 0);
    ASSERT_TRUE(away && home && worker && hero);
    Reseed();
    const int before = Draws();
    EXPECT_EQ(Drop(away->GetId()), "7,30");
    EXPECT_EQ(Draws(), before + 1);
    // Shows that 7 and 30 are two results and not one joined string. The call rolls again, so it
    // costs a second draw that the count below must include.
    EXPECT_EQ(Lua("select('#', dkCharacterDeathDrop(" + std::to_string(away->GetId()) + "))"), "2");
    // A hero's list without entries draws and gives nothing.
    EXPECT_EQ(Drop(hero->GetId()), "");
    // Three draws so far: one in Drop(away), one in the select call and one for the hero, whose
    // empty list is still rolled.
    EXPECT_EQ(Draws(), before + 3);
    // In its own dungeon, a worker, an id of no unit: nothing and no draw.
    for (const uint16_t id : {home->GetId(), worker->GetId(), uint16_t(999)})
        EXPECT_EQ(Drop(id), "") << id;
    EXPECT_EQ(Draws(), before + 3);
    // The refused ids, 999 among them, are answered silently; only wrong arguments show a message.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaItemTest, BadArgumentsShowTheMessageAndDropNothing)
{
    // With a filled table an empty answer must come from the arguments, not from a list without
    // entries.
    FillDropTable();
    CActorCharacter* away = World().SpawnCharacter(kDungeon, 5, "Warrior.character", 0, 0, 0);
    ASSERT_NE(away, nullptr);
    // The last check compares the whole list of messages, so whatever the spawn left there must go
    // first.
    m_asserts.Clear();
    EXPECT_EQ(Lua("table.concat({dkCharacterDeathDrop()}, ',')"), "");
    EXPECT_EQ(Lua("table.concat({dkCharacterDeathDrop({})}, ',')"), "");
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"dkCharacterDeathDrop: Bad Arguments",
                                                              "dkCharacterDeathDrop: Bad Arguments"}));
}
} // namespace

namespace
{
using SCall = std::pair<std::string, std::string>;
// One call with wrong arguments, what it gives back and what it shows. The expression is wrapped
// in J, so an empty result text stands for a call that returns nothing.
struct SMessageCall
{
    const char* m_szCall;
    const char* m_szResult;
    // Compared with the first message only, because a function may carry on with default values
    // and show more.
    const char* m_szMessage;
};

// The order's script notes how it started and every action it hears; the worker's script
// waits on an order with an action.
constexpr const char* kBagScript = R"(
Heard = {}
function Bag(id, ...) BagStart = J(id, ...) while true do table.insert(Heard, J(coroutine.yield())) end end
function BagCancel() end
function Broken(id) error('no bag here') end
function Ask(worker, request, action) AskGot = J(dkWaitRequestResume(worker, request, action)) Asked = true end
function AskCancel() end
)";

// Runs transport orders through the script functions and reads the outcome from the C++ side, on
// an open 12 by 12 grid. The order script Bag records in Lua globals what it was started with and
// what it hears, and Ask does the same for a waiting worker, so tests can look at both ends of the
// exchange.
class LuaTransportTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        SetOpenGrid(12);
        RunUnitScripts();
        DefineJoin();
        Run(kBagScript);
        // Tests here expect a message count of 0 without clearing first, so nothing shown during
        // the set-up may remain.
        m_asserts.Clear();
    }
    // A new order of the Bag script on (6, 6) of dungeon 1; its id.
    int32_t Create(const std::string& rest = ", 0, 5")
    {
        // The call gives a 1 and the id, which J joins: "1,12" means order 12. The rest parameter
        // starts with a comma because it continues the argument list; its default is angle 0 and
        // item type 5.
        const std::string made =
            Lua("J(dkCreateTransportRequest('Bag', 1, " + std::to_string(Index(6, 6)) + rest + "))");
        const size_t comma = made.find(',');
        EXPECT_NE(comma, std::string::npos) << made;
        // A refused order returns nothing, so there is no comma. Without this branch npos + 1
        // would wrap to 0 and stoi would throw on the empty text; -1 lets the test report the
        // failure instead.
        return comma == std::string::npos ? -1 : std::stoi(made.substr(comma + 1));
    }
    // Gives null once the order is destroyed, so tests look the order up again after each step
    // rather than keep the pointer.
    CTransportRequest* Request(int32_t id) { return Dungeon().GetTransportRequest(id); }
    std::string Of(int32_t id) const { return std::to_string(id); }
    // The worker's action waits on the order with the action.
    void Ask(uint16_t worker, int32_t request, int32_t action)
    {
        TLuaParams<int32_t, int32_t, int32_t> params(worker, request, action);
        // The function runs as a thread of the unit, so its wait can suspend it. The id must
        // belong to an existing unit. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(World().GetCharacterById(worker)->AddThread("Ask", params, true));
    }
};

TEST_F(LuaTransportTest, OrdersTakeConsecutiveIdsAndStartTheirScript)
{
    // Expected ids are counted from here, so the test does not depend on which id the dungeon
    // starts with.
    const int32_t next = Dungeon().GetNextRequestId();
    EXPECT_EQ(
        Lua("J(dkCreateTransportRequest('Bag', 1, " + std::to_string(Index(6, 6)) + ", -90, 5, 'x', 7))"),
        "1," + Of(next));
    // The script gets the new id first, then 5, 'x' and 7 as passed, and the dungeon last. Name,
    // dungeon, cell and angle are not handed through in their places.
    EXPECT_EQ(Lua("BagStart"), Of(next) + ",5,x,7,1") << "(id, arguments from the fifth, dungeon)";
    EXPECT_EQ(Create(), next + 1);
    const CTransportRequest& first = *Request(next);
    // Angles are brought into one full turn: -90 + 360 = 270.
    EXPECT_EQ(first.GetAngle(), 270);
    EXPECT_EQ(first.GetCell(), Index(6, 6));
    EXPECT_EQ(first.GetState(), TransportValidated);
    EXPECT_STREQ(first.GetCoroutine()->GetName(), "Bag");
    EXPECT_EQ(m_asserts.Count(), 0u);

    // Jewels and contracts are stored as artifacts; no kind is 0.
    const std::pair<const char*, int32_t> kinds[] = {{", 0, 4", 3}, {", 0, 2", 3}, {", 0, 5", 5},
                                                     {", 0, 1", 1}, {", 0", 0},    {", 400", 0}};
    for (const auto& [rest, kind] : kinds)
    {
        SCOPED_TRACE(rest);
        // Each round makes one more order, so the six kinds take the ids next + 2 to next + 7.
        const int32_t id = Create(rest);
        ASSERT_NE(Request(id), nullptr);
        EXPECT_EQ(Request(id)->GetItemKind(), kind);
    }
    // The last of the six orders was made with angle 400, and 400 - 360 = 40.
    EXPECT_EQ(Request(next + 7)->GetAngle(), 40);
}

TEST_F(LuaTransportTest, OrdersOutsideAPlayerDungeonAreNotMade)
{
    struct SCase
    {
        const char* m_szCall;
        std::vector<std::string> m_kMessages;
    };
    const std::string cell = std::to_string(Index(6, 6));
    // Dungeon 256 is answered just like 0, as a number cut to eight bits would be, while 200 and
    // -1 get the other text. Three arguments are too few: the angle is the last required one, and
    // the item type may be missing.
    const SCase cases[] = {
        {"dkCreateTransportRequest('Bag', 0, 5, 0, 5)",
         {"You can't create a transport request in the central zone"}},
        {"dkCreateTransportRequest('Bag', 256, 5, 0, 5)",
         {"You can't create a transport request in the central zone"}},
        {"dkCreateTransportRequest('Bag', 200, 5, 0, 5)",
         {"Transport request can only be created in a player dungeon"}},
        {"dkCreateTransportRequest('Bag', -1, 5, 0, 5)",
         {"Transport request can only be created in a player dungeon"}},
        {"dkCreateTransportRequest('Bag', 1, 5)", {"dkCreateTransportRequest: Bad arguments"}},
        {"dkCreateTransportRequest()", {"dkCreateTransportRequest: Bad arguments"}},
    };
    const int32_t next = Dungeon().GetNextRequestId();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szCall);
        m_asserts.Clear();
        // select counts results, so a returned nil would give "1" here and not pass for nothing.
        EXPECT_EQ(Lua("select('#', " + std::string(c.m_szCall) + ")"), "0") << "nothing pushed";
        EXPECT_EQ(m_asserts.Messages(), c.m_kMessages);
    }
    // Refused calls use up no id and leave no order behind.
    EXPECT_EQ(Dungeon().GetNextRequestId(), next);
    EXPECT_EQ(Dungeon().GetTransportRequests().Count(), 0);
    // Bag sets this global as its first act, so nil proves that no refused call started the
    // script.
    EXPECT_EQ(Lua("BagStart"), "nil");

    // A script that fails at once: the crash, nothing pushed.
    Common::CLogCapture log;
    // The last refused call left its message, and the next check compares the whole list.
    m_asserts.Clear();
    // Broken raises its error during its first run, inside the creating call, so the failure is
    // known before any result could be pushed.
    EXPECT_EQ(Lua("select('#', dkCreateTransportRequest('Broken', 1, " + cell + ", 0))"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkCreateTransportRequest Crash!"});
    EXPECT_TRUE(log.Contains("Lua coroutine resume error: "));
    EXPECT_TRUE(log.Contains("no bag here"));
}

TEST_F(LuaTransportTest, OneWorkerPerOrderAndItsQueries)
{
    const int32_t id = Create();
    const uint16_t first = Worker(6, 7), second = Worker(7, 7);
    const std::string r = Of(id);
    // The rows run from top to bottom on the same order, so their sequence matters: the first
    // registration makes the second fail and supplies the worker for the queries. 999 is neither a
    // unit nor an order. The setters return nothing, which 'or' takes as nil, so the getter behind
    // it runs and shows the new state: 2 for the order, still -1 for 999.
    const SCall calls[] = {
        {"dkRegisterItemWorker(" + Of(first) + ", " + r + ")", "true"},
        {"dkRegisterItemWorker(" + Of(second) + ", " + r + ")", "false"},
        {"dkRegisterItemWorker(999, " + r + ")", "false"},
        {"dkRegisterItemWorker(" + Of(second) + ", 999)", "false"},
        {"dkGetItemWorker(1, " + r + ")", Of(first)},
        {"dkGetTransporterId(1, " + r + ")", Of(first)},
        {"dkGetItemWorker(1, 999)", "0"},
        {"dkGetTransporterId(1, 999)", "0"},
        {"dkGetTransportState(1, " + r + ")", "0"},
        {"dkGetTransportState(1, 999)", "-1"},
        {"(dkSetTransportState(1, " + r + ", 2) or dkGetTransportState(1, " + r + "))", "2"},
        {"(dkSetTransportState(1, 999, 3) or dkGetTransportState(1, 999))", "-1"},
        {"dkEquipTransportItem(1, " + r + ", " + Of(first) + ", 0)", "0"},
        {"dkEquipTransportItem(1, " + r + ", 999, 0)", "0"},
    };
    for (const SCall& call : calls)
    {
        SCOPED_TRACE(call.first);
        EXPECT_EQ(Lua(call.first), call.second);
    }
    EXPECT_EQ(m_asserts.Count(), 0u);
    Run("dkSetTransportLifeTime(1, " + r + ", 7.6)");
    // The life time is rounded to a whole number: 7.6 becomes 8, where cutting off would give 7.
    EXPECT_EQ(Request(id)->GetLife(), 8.0f);
    Run("dkSetRequestAvailability(1, " + r + ", true)");
    EXPECT_TRUE(Request(id)->IsAvailable());
    Run("dkSetRequestAvailability(1, " + r + ", false)");
    EXPECT_FALSE(Request(id)->IsAvailable());
    EXPECT_EQ(m_asserts.Count(), 0u);
}

// The third argument of dkDropOffItem decides between delivering and putting down, and a value
// that is no boolean is reported but still used. The same worker serves all rounds, so each round
// has to end with its hands free.
TEST_F(LuaTransportTest, APickedUpItemIsDeliveredOrPutDownByTheFlagsTruth)
{
    struct SCase
    {
        const char* m_szFlag;
        const char* m_szResult;
        bool m_bMessage;
    };
    // Only true and false pass without a message. The number 0 counts as false here, although Lua
    // itself treats it as true.
    const SCase cases[] = {
        {"true", "1", false}, {"1", "1", true}, {"false", "0", false}, {"0", "0", true}, {"nil", "0", true},
    };
    const uint16_t worker = Worker(6, 7);
    const int32_t target = Index(9, 9);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szFlag);
        const int32_t id = Create();
        const std::string w = Of(worker), r = Of(id);
        Run("dkSetDropOffCell(" + r + ", 1, " + std::to_string(target) + ")");
        // The order keeps the wanted target and the drop-off cell apart. Only the target is
        // compared with (9, 9); the cell is read back for the check at the end of the round.
        const int32_t dropOff = Request(id)->GetDropOffCell();
        EXPECT_EQ(Request(id)->GetDropOffTarget(), target);
        ASSERT_EQ(Lua("dkPickUpItem(" + w + ", " + r + ")"), "1");
        EXPECT_EQ(Request(id)->GetState(), TransportPickedUp);
        m_asserts.Clear();
        EXPECT_EQ(Lua("dkDropOffItem(" + w + ", " + r + ", " + c.m_szFlag + ")"), c.m_szResult);
        EXPECT_EQ(m_asserts.Contains("dkDropOffItem: Bad arguments"), c.m_bMessage);
        EXPECT_EQ(Request(id)->GetState(), TransportValidated);
        // A delivered item lies on the drop-off cell. One put down lies at (6, 7), where the
        // worker stands, not at (6, 6), where it was picked up.
        EXPECT_EQ(Request(id)->GetCell(), *c.m_szResult == '1' ? dropOff : Index(6, 7));
    }
    // Too far to pick up, an id of no order or no unit: 0.
    const int32_t far = Create();
    // Four cells away from the order in both directions, while the other worker stands right
    // beside it.
    const uint16_t away = Worker(10, 10);
    EXPECT_EQ(Lua("dkPickUpItem(" + Of(away) + ", " + Of(far) + ")"), "0");
    EXPECT_EQ(Lua("dkPickUpItem(" + Of(worker) + ", 999)"), "0");
    EXPECT_EQ(Lua("dkDropOffItem(999, " + Of(far) + ", true)"), "0");
    EXPECT_EQ(Lua("dkDropOffItem(" + Of(worker) + ", 999, true)"), "0");
}

TEST_F(LuaTransportTest, AWorkerWaitsWhileTheOrderHearsTheAction)
{
    const int32_t id = Create();
    const uint16_t worker = Worker(6, 7);
    CActorCharacter& unit = *World().GetCharacterById(worker);
    Run("dkRegisterItemWorker(" + Of(worker) + ", " + Of(id) + ")");

    // IsAvailable is heard at once; the worker waits.
    Ask(worker, id, TransportIsAvailable);
    EXPECT_EQ(Lua("T(Heard)"), "0,1");
    // Ask sets this global only after its wait has returned, so nil means that the worker's thread
    // is still suspended.
    EXPECT_EQ(Lua("Asked"), "nil");
    ASSERT_NE(unit.GetAction(), nullptr);
    EXPECT_EQ(unit.GetAction()->GetWaitCount(), 1);

    // An action outside the list posts nothing, and the worker still waits.
    unit.CancelCurrentAction();
    // The previous wait was cancelled just above, so what follows is the effect of the new one
    // alone.
    m_asserts.Clear();
    Ask(worker, id, 9);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"ResumeRequest switch missing case"});
    EXPECT_EQ(Lua("Asked"), "nil");

    // No such order: the message, and the worker goes on at once without results.
    unit.CancelCurrentAction();
    m_asserts.Clear();
    Ask(worker, 999, TransportIsAvailable);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkWaitRequestResume pRequest is Null! why?"});
    EXPECT_EQ(Lua("Asked"), "true");
    // The empty text differs from nil: J did run, and it was given no values.
    EXPECT_EQ(Lua("AskGot"), "");
}

TEST_F(LuaTransportTest, AWorkerThatGivesUpLeavesTheItemWhereItStands)
{
    const int32_t id = Create();
    const uint16_t worker = Worker(6, 7);
    const std::string w = Of(worker), r = Of(id);
    Run("dkRegisterItemWorker(" + w + ", " + r + ") dkPickUpItem(" + w + ", " + r + ")");
    ASSERT_EQ(Request(id)->GetState(), TransportPickedUp);
    // Only the worker is named; the order it serves has to be found from it, taken out of its
    // hands and freed for another.
    Run("dkUnregisterItemWorker(" + w + ")");
    EXPECT_EQ(Request(id)->GetWorker(), 0);
    EXPECT_EQ(Request(id)->GetState(), TransportValidated);
    EXPECT_EQ(Request(id)->GetCell(), Index(6, 7));
    // One step of the world is allowed before Heard is read, so the order's script need not have
    // been told during the call itself.
    World().Step(50.0f);
    // Searched as a part of the joined text, because the order may have heard other actions before
    // this one.
    EXPECT_NE(Lua("table.concat(Heard, ';')").find("6," + w), std::string::npos)
        << "Unregistered, with the worker";
    Run("dkUnregisterItemWorker(999)");
    EXPECT_EQ(m_asserts.Count(), 0u);

    Run("dkDestroyTransportRequest(1, " + r + ")");
    EXPECT_EQ(Request(id), nullptr);
    // A destroyed order answers like an id that was never given out.
    EXPECT_EQ(Lua("dkGetTransportState(1, " + r + ")"), "-1");
}

TEST_F(LuaTransportTest, WrongArgumentsGiveEachFunctionsTextAndDefault)
{
    // The texts are matched to the letter, and they differ between functions in the capital of
    // "Arguments" and in the full stop, so they must not be made uniform. The two functions that
    // are no longer used give their text with arguments as well as without.
    const SMessageCall calls[] = {
        {"select('#', dkGetPickUpCell(1, 2))", "0", "No longer Used!"},
        {"select('#', dkGetDropOffCell())", "0", "No longer Used!"},
        {"dkRaidDrop()", "", "dkRaidDrop: Bad Arguments."},
        {"dkDestroyTransportRequest(1)", "", "dkDestroyTransportRequest: Bad Arguments."},
        {"dkRegisterItemWorker(1)", "false", "dkRegisterItemWorker: Bad Arguments"},
        {"dkGetItemWorker('x', 1)", "0", "dkGetItemWorker: Bad Arguments"},
        {"dkCharacterDeathDrop(1, 2)", "", "dkCharacterDeathDrop: Bad Arguments"},
        {"dkUnregisterItemWorker()", "", "dkUnregisterItemWorker: Bad arguments"},
        {"dkWaitRequestResume(1, 2)", "", "dkWaitRequestResume: Bad arguments"},
        {"dkSetDropOffCell(1, 1)", "", "dkSetDropOffCell: Bad arguments"},
        {"dkPickUpItem(1)", "0", "dkPickUpItem: Bad arguments"},
        {"dkDropOffItem(1, 2)", "0", "dkDropOffItem: Bad arguments"},
        {"dkGetTransportState(1)", "-1", "dkGetTransportState: Bad arguments"},
        {"dkSetTransportState(1, 2)", "", "dkSetTransportState: Bad arguments"},
        {"dkSetTransportLifeTime(1, 2, 'x')", "", "dkSetTransportLifeTime: Bad arguments"},
        {"dkGetTransporterId()", "0", "dkGetTransporterId: Bad arguments"},
        {"dkSetRequestAvailability(1, 2, 3)", "", "dkSetRequestAvailability: Bad arguments"},
        {"dkEquipTransportItem(1, 2, 3)", "0", "dkEquipTransportItem: Bad arguments"},
    };
    for (const SMessageCall& call : calls)
    {
        SCOPED_TRACE(call.m_szCall);
        m_asserts.Clear();
        EXPECT_EQ(Lua("J(" + std::string(call.m_szCall) + ")"), call.m_szResult);
        // Read as 0, a dungeon argument names the central zone, which says so next.
        ASSERT_FALSE(m_asserts.Messages().empty());
        EXPECT_EQ(m_asserts.Messages()[0], call.m_szMessage);
    }
}
} // namespace
