// Script coroutines: wait timers, children and their results, stopping and clearing, saving
// the records, and a whole script state saved and restored against an unsaved twin.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Lua/LuaTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace LuaTest;
using Gnar::CLuaCoroutine;
using Gnar::CLuaManager;

namespace
{
// The owners' side of a frame: each root record is told to resume and updated.
void Frame(const std::vector<CLuaCoroutine*>& roots, float frameMs = 250.0f)
{
    // Only roots are updated here, in the order given. Their children advance inside the root's
    // own Update, which is why the output of a parent's children appears without any call to them.
    for (CLuaCoroutine* root : roots)
    {
        root->SetResumeFlag(true);
        root->Update(&frameMs);
    }
}

// Pushes the arguments of a child start the way a script call leaves them.
void PushCall(lua_State* L, const char* name, int argument)
{
    // Leftovers are dropped first, so the name is at index 1 and the argument at index 2. A child
    // that takes no argument needs the stack cut back to one entry afterwards.
    lua_settop(L, 0);
    lua_pushstring(L, name);
    lua_pushnumber(L, argument);
}

// Gives a test its own script folder and a started host. Records made as locals in a test end
// before the fixture's host does, and the host, declared last, ends before the folder.
class LuaCoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_manager.StartLua(m_folder.UserFolder().c_str())); }
    lua_State* L() { return m_manager.GetState(); }

    CScriptFolder m_folder;
    CTestLuaManager m_manager;
};

TEST_F(LuaCoroutineTest, AWaitTimerResumesWhenItRunsOut)
{
    CLuaCoroutine patrol;
    Gnar::TLuaParams<int32_t> start(10);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, &patrol));
    // The script's first wait is already in the record when the start returns. The timer counts
    // seconds while Update takes milliseconds, so a frame of 250 takes 0.25 off.
    EXPECT_FLOAT_EQ(patrol.GetWaitTimer(), 0.5f);
    Frame({&patrol});
    EXPECT_FLOAT_EQ(patrol.GetWaitTimer(), 0.25f);
    EXPECT_EQ(Output(), (std::vector<std::string>{"patrol 1 11"}));
    // The second update runs the timer out, resumes, and the script waits again.
    const float frame = 250.0f;
    // Exactly one frame is left: 0.25 - 0.25 = 0, and reaching 0 is enough to resume. The script
    // then asks for another 0.5.
    patrol.SetWaitTimer(0.25f);
    EXPECT_TRUE(patrol.Update(&frame));
    EXPECT_EQ(Output(), (std::vector<std::string>{"patrol 1 11", "patrol 2 13"}));
    EXPECT_FLOAT_EQ(patrol.GetWaitTimer(), 0.5f);
    // Without the script waiting again the timer reads -1 after running out.
    CLuaCoroutine gather;
    Gnar::TLuaParams<int32_t> amount(5);
    ASSERT_TRUE(m_manager.StartCoroutine("Gather", &amount, &gather));
    // This wait is set from outside, not by the script. The first update takes it to 0.25 and
    // prints nothing new; the second reaches 0 and resumes.
    gather.SetWaitTimer(0.5f);
    EXPECT_TRUE(gather.Update(&frame));
    EXPECT_EQ(Output().size(), 3u);
    EXPECT_TRUE(gather.Update(&frame));
    EXPECT_FLOAT_EQ(gather.GetWaitTimer(), -1.0f);
    EXPECT_EQ(Output().back(), "gather 5:2");
}

// The two gatherers have both printed their first line when the start returns. After that the
// second stands still until the first has printed its last, as the order 2:2, 3:2, 3:3 shows.
TEST_F(LuaCoroutineTest, ASequentialParentWaitsForItsChildrenAndGetsTheLastResults)
{
    CLuaCoroutine boss;
    ASSERT_TRUE(m_manager.StartCoroutine("Boss", nullptr, &boss));
    ASSERT_EQ(boss.GetChildren().Count(), 2);
    EXPECT_TRUE(boss.IsSequential());
    // While sequential, the active child is the first in the list, so removing a finished child
    // hands the turn to the next.
    EXPECT_EQ(boss.GetActiveChild(), boss.GetChildren()[0]);
    for (int i = 0; i < 3; ++i)
        Frame({&boss});
    EXPECT_EQ(boss.GetChildren().Count(), 0);
    EXPECT_EQ(Output(), (std::vector<std::string>{"gather 2:1", "gather 3:1", "gather 2:2", "gather 3:2",
                                                  "gather 3:3", "boss 1 3 30 3"}));
    // With no children left the parent drops the sequential mode and counts as its own active
    // child, which lets it run on with the results.
    EXPECT_FALSE(boss.IsSequential());
    EXPECT_EQ(boss.GetActiveChild(), &boss);
}

TEST_F(LuaCoroutineTest, AChildThatIsHeldWhenItEndsIsRemovedButNotDeleted)
{
    CLuaCoroutine patrol;
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, &patrol));
    PushCall(L(), "Quick", 0);
    // Quick takes no argument, so the 0 that PushCall left at index 2 is removed.
    lua_settop(L(), 1);
    const int32_t id = patrol.StartNewThread("Quick", L());
    ASSERT_EQ(patrol.GetChildren().Count(), 1);
    // The child is now in the parent's list and owned here as well. The wait count set below is
    // what keeps the parent from deleting it; without it the record would be deleted twice.
    std::unique_ptr<CLuaCoroutine> held(patrol.GetChildren()[0]);
    EXPECT_EQ(held->GetId(), id);
    held->SetWaitCount(1);
    Frame({&patrol});
    // Ending takes the child off the list and takes its thread away, but leaves the memory to the
    // holder.
    EXPECT_EQ(patrol.GetChildren().Count(), 0);
    EXPECT_EQ(held->GetThread(), nullptr);
    EXPECT_EQ(held->GetWaitCount(), 1); // still alive for whoever holds it
}

TEST_F(LuaCoroutineTest, StopThreadRemovesOnlyTheNamedChild)
{
    CLuaCoroutine patrol;
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, &patrol));
    PushCall(L(), "Gather", 9);
    const int32_t first = patrol.StartNewThread("Gather", L());
    PushCall(L(), "Gather", 9);
    const int32_t second = patrol.StartNewThread("Gather", L());
    ASSERT_EQ(patrol.GetChildren().Count(), 2);
    // An id that no child has changes nothing.
    patrol.StopThread(12345);
    EXPECT_EQ(patrol.GetChildren().Count(), 2);
    // The thread's address is kept because the child record cannot be asked for it once stopped.
    // It serves only as a key for the lookup below.
    lua_State* stopped = patrol.GetChildren()[0]->GetThread();
    patrol.StopThread(first);
    ASSERT_EQ(patrol.GetChildren().Count(), 1);
    EXPECT_EQ(patrol.GetChildren()[0]->GetId(), second);
    EXPECT_EQ(m_manager.FindCoroutine(stopped), nullptr);
    // The stopped child's place in the manager's list stays, indexed by id, but is empty. The
    // other child keeps its id.
    EXPECT_EQ(m_manager.GetCoroutines()[first], nullptr);
}

TEST_F(LuaCoroutineTest, AChildThatFailsAtOnceIsNotAdded)
{
    CLuaCoroutine patrol;
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, &patrol));
    // The captures open after Patrol has started, so what they hold comes from the failing child.
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    PushCall(L(), "Broken", 0);
    EXPECT_EQ(patrol.StartNewThread("Broken", L()), -1);
    EXPECT_TRUE(log.Contains("Lua coroutine resume error: "));
    EXPECT_TRUE(log.Contains("broken on purpose (thread: Broken)"));
    EXPECT_TRUE(asserts.Contains("StartNewThread Crash!"));
    EXPECT_EQ(patrol.GetChildren().Count(), 0);
    // The failed start still used up an id: the slot just below the next id is the child's, and it
    // is empty again.
    EXPECT_EQ(m_manager.GetCoroutines()[m_manager.GetNextCoroutineId() - 1], nullptr);
}

TEST_F(LuaCoroutineTest, ClearingARecordWhileItRunsAssertsAndEndsIt)
{
    CLuaCoroutine record;
    ASSERT_TRUE(m_manager.StartCoroutine("SelfClear", nullptr, &record));
    // The start itself succeeds; the script clears its record during the resume below, so the
    // message is looked for from here on.
    Common::CAssertCapture asserts;
    EXPECT_FALSE(record.Resume());
    EXPECT_TRUE(asserts.Contains("DONT'T SKIP ME, Coroutine shouldn't be destroyed now"));
    // The record ends as an idle one, with no thread and the timer at -1, though it was cleared in
    // the middle of its own run.
    EXPECT_EQ(record.GetThread(), nullptr);
    EXPECT_FLOAT_EQ(record.GetWaitTimer(), -1.0f);
}

TEST_F(LuaCoroutineTest, ResumingTheCentralZoneDuringACutSceneAssertsAndGoesOn)
{
    CLuaCoroutine central;
    CLuaCoroutine other;
    Gnar::TLuaParams<int32_t> amount(5);
    ASSERT_TRUE(m_manager.StartCoroutine("Gather", &amount, &central));
    ASSERT_TRUE(m_manager.StartCoroutine("Gather", &amount, &other));
    // A lambda without captures can still read a static local. The address is assigned in a
    // statement of its own because a static's initializer runs only once, even if the test is
    // repeated.
    static const CLuaCoroutine* s_central = nullptr;
    s_central = &central;
    CLuaCoroutine::SetMegaCutSceneCheck([](const CLuaCoroutine* record) { return record == s_central; });
    Common::CAssertCapture asserts;
    // The check is asked about the record being resumed, so another record raises nothing while it
    // is set.
    EXPECT_TRUE(other.Resume());
    EXPECT_EQ(asserts.Count(), 0u);
    // The assert only reports: the resume still goes through and the script prints its next line.
    EXPECT_TRUE(central.Resume());
    EXPECT_TRUE(asserts.Contains("shouldn't resume this coroutine during mega cutscene"));
    // The check is shared by all records and would outlast this test, comparing later records with
    // the address of one that is gone.
    CLuaCoroutine::SetMegaCutSceneCheck(nullptr);
    EXPECT_EQ(Output().back(), "gather 5:2");
}

// Names and ids of a record tree, depth first.
void Describe(const CLuaCoroutine& record, std::string& out)
{
    // The brackets are written even without children, so the nesting can be read from the text:
    // Gather#1(Quick#2()) is a gatherer with one childless child.
    out += std::string(record.GetName()) + "#" + std::to_string(record.GetId()) + "(";
    for (const CLuaCoroutine* child : record.GetChildren())
        Describe(*child, out);
    out += ")";
}

TEST_F(LuaCoroutineTest, ARecordTreeReadsBackWithTheSameShapeAndIds)
{
    auto* root = new CLuaCoroutine();
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, root));
    for (int i = 0; i < 2; ++i)
    {
        PushCall(L(), "Gather", 9);
        root->StartNewThread("Gather", L());
        PushCall(L(), "Quick", 0);
        lua_settop(L(), 1);
        // A grandchild is started before the next gatherer, so ids follow the order of starting,
        // not the level: the gatherers get 1 and 3, their children 2 and 4.
        root->GetChildren()[i]->StartNewThread("Quick", L());
    }
    const int32_t values[] = {4, 5, 6};
    root->SetResultsForParent(3, values);
    root->SetClickWait(true);
    std::string before;
    Describe(*root, before);
    // Checked before saving too, so that the later comparison cannot pass on two equally wrong
    // trees.
    EXPECT_EQ(before, "Patrol#0(Gather#1(Quick#2())Gather#3(Quick#4()))");

    struct SRoot
    {
        CLuaCoroutine* record = nullptr;
        void Serialize(ZorRenderer::Serializer s) { s.SerializePointer(&record); }
    } saved{root}, restored;
    const Bytes bytes = WriteRoot(saved);
    ASSERT_TRUE(ReadRoot(restored, bytes));
    ASSERT_NE(restored.record, nullptr);
    std::string after;
    Describe(*restored.record, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(restored.record->GetResultsForParent(), 3);
    EXPECT_EQ(restored.record->GetValues()[2], 6);
    EXPECT_TRUE(restored.record->GetClickWait());
    // The 0.5 is Patrol's first wait, untouched since no frame has run.
    EXPECT_FLOAT_EQ(restored.record->GetWaitTimer(), 0.5f);
    // Without a restored registry no thread is attached.
    EXPECT_EQ(restored.record->GetThread(), nullptr);
    // The record writes the same bytes again.
    EXPECT_EQ(WriteRoot(restored), bytes);
    // Reading made a second tree beside the first, so both roots have to be deleted.
    delete restored.record;
    delete root;
}

namespace
{
// Little-endian pieces of an expected record.
void Put(Bytes& bytes, uint64_t value, int width)
{
    // The lowest byte goes first: 0x1234 in four bytes becomes 34 12 00 00, and -2 passed as
    // unsigned becomes FE FF FF FF.
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutName(Bytes& bytes, const char* name)
{
    // The name fills a fixed field and the rest is zeros: "Patrol" takes 6 bytes and kNameSize - 6
    // zeros follow. A name longer than the field would make that count wrap round.
    const size_t length = std::strlen(name);
    bytes.insert(bytes.end(), name, name + length);
    bytes.insert(bytes.end(), CLuaCoroutine::kNameSize - length, 0);
}

// The fields of one record up to its children, as save games hold them.
void PutRecordHead(Bytes& bytes, int32_t registryRef, const char* name, uint32_t waitBits, bool resume,
                   int32_t waitCount, int32_t results, int32_t pending, const int32_t (&values)[5],
                   bool sequential)
{
    // The order of these calls is the save format. Besides the name they write 4 + 4 + 1 + 4 + 4 +
    // 4 + 20 + 1 = 42 bytes; the name's 32 make the 74 counted below.
    Put(bytes, uint32_t(registryRef), 4);
    PutName(bytes, name);
    Put(bytes, waitBits, 4);
    Put(bytes, resume ? 1 : 0, 1);
    Put(bytes, uint32_t(waitCount), 4);
    Put(bytes, uint32_t(results), 4);
    Put(bytes, uint32_t(pending), 4);
    for (const int32_t value : values)
        Put(bytes, uint32_t(value), 4);
    Put(bytes, sequential ? 1 : 0, 1);
}
} // namespace

TEST_F(LuaCoroutineTest, TheSavedRecordKeepsItsTwelveFieldsInOrder)
{
    auto* root = new CLuaCoroutine();
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, root));
    PushCall(L(), "Gather", 9);
    root->StartNewThread("Gather", L());
    ASSERT_EQ(root->GetChildren().Count(), 1);
    CLuaCoroutine* child = root->GetChildren()[0];

    const int32_t rootValues[] = {4, -5, 6};
    root->SetWaitTimer(2.5f); // 0x40200000
    root->SetResumeFlag(true);
    root->SetWaitCount(3);
    // Pending returns and results for the parent have separate counts, 2 and 3, but the saved
    // record holds one list of five values. The second call writes all three, so the list reads 4,
    // -5, 6, 0, 0.
    root->SetPendingReturns(2, rootValues);
    root->SetResultsForParent(3, rootValues);
    root->SetSequential(true);
    root->SetClickWait(false);
    root->SetId(0x1234);
    // The extremes are deliberate for the byte check: the largest positive value here, negative
    // numbers for the timer and the wait count.
    const int32_t childValues[] = {0x7FFFFFFF};
    child->SetWaitTimer(-1.0f); // 0xBF800000
    child->SetResumeFlag(false);
    child->SetWaitCount(-2);
    child->SetResultsForParent(1, childValues);
    child->SetSequential(false);
    child->SetClickWait(true);
    child->SetId(77);

    Bytes expected;
    Put(expected, 1, 8); // the root's pointer: object id 1
    // The registry reference is handed out by Lua at run time, so it is taken from the record; the
    // other fields are fixed numbers.
    PutRecordHead(expected, root->GetRegistryRef(), "Patrol", 0x40200000, true, 3, 3, 2, {4, -5, 6, 0, 0},
                  true);
    Put(expected, 1, 4); // one child
    Put(expected, 2, 8); // its buffer id
    Put(expected, 3, 8); // the child's object id; the child follows whole, before the root's last fields
    PutRecordHead(expected, child->GetRegistryRef(), "Gather", 0xBF800000, false, -2, 1, 0,
                  {0x7FFFFFFF, 0, 0, 0, 0}, false);
    Put(expected, 0, 4); // no children: count 0, buffer id 0
    Put(expected, 0, 8);
    Put(expected, 1, 1); // the child's extra flag, then its id
    Put(expected, 77, 4);
    Put(expected, 0, 1); // the root's extra flag, then its id
    Put(expected, 0x1234, 4);

    struct SRoot
    {
        CLuaCoroutine* record = nullptr;
        void Serialize(ZorRenderer::Serializer s) { s.SerializePointer(&record); }
    } saved{root};
    EXPECT_EQ(WriteRoot(saved), expected);
    // In order: the root's pointer 8, two records 148, the root's child count and buffer id 12,
    // the child's pointer 8, its empty list 12, and a flag with an id twice, 5 + 5. That makes
    // 198.
    EXPECT_EQ(expected.size(), 8u + 2 * 74 + 12 + 8 + 12 + 5 + 5) << "74 bytes of fields per record";
    delete root;
}

TEST_F(LuaCoroutineTest, ASavedChildThatIsMissingOrNamedTwiceIsRefused)
{
    // The unique_ptr covers the asserts, which leave the test early; from release() on, SRoot's
    // destructor deletes the tree.
    auto root = std::make_unique<CLuaCoroutine>();
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, root.get()));
    for (int i = 0; i < 2; ++i)
    {
        PushCall(L(), "Gather", 9);
        root->StartNewThread("Gather", L());
    }
    ASSERT_EQ(root->GetChildren().Count(), 2);
    struct SRoot
    {
        CLuaCoroutine* record = nullptr;
        ~SRoot() { delete record; }
        void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&record); }
    } saved;
    saved.record = root.release();
    const Bytes bytes = WriteRoot(saved);
    // The root's id, its 74 bytes of fields, the child count and buffer id, then one id per child.
    constexpr size_t kFirstChild = 8 + 74 + 4 + 8;
    // The first child's id is at bytes 94 to 101 and the second's at 102 to 109. The check keeps
    // the edits below inside the buffer.
    ASSERT_GT(bytes.size(), kFirstChild + 16);
    Bytes namedTwice = bytes;
    // The first id is copied over the second, so both entries name the same child and two owners
    // would delete it.
    std::copy(bytes.begin() + kFirstChild, bytes.begin() + kFirstChild + 8,
              namedTwice.begin() + kFirstChild + 8);
    Bytes missing = bytes;
    // An id of 0 reads as a null pointer, which a list of children may not hold.
    std::fill(missing.begin() + kFirstChild + 8, missing.begin() + kFirstChild + 16, 0);
    const struct
    {
        const Bytes* bytes;
        const char* error;
    } cases[] = {
        {&namedTwice, "Serializer: an owned object is named by two owners"},
        {&missing, "Serializer: a coroutine record has a missing child"},
    };
    for (const auto& c : cases)
    {
        Common::CLogCapture log;
        SRoot restored;
        EXPECT_FALSE(ReadRoot(restored, *c.bytes)) << c.error;
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
        // A refused read leaves no half-built tree behind; deleting the null pointer in the
        // destructor does nothing.
        EXPECT_EQ(restored.record, nullptr);
    }
    // The unedited bytes still read, which shows that the two refusals come from the edits alone.
    SRoot restored;
    ASSERT_TRUE(ReadRoot(restored, bytes));
    EXPECT_EQ(restored.record->GetChildren().Count(), 2);
}

TEST_F(LuaCoroutineTest, AReadChildWithoutItsThreadWaitsForNothingAndGoesAtItsParentsUpdate)
{
    auto root = std::make_unique<CLuaCoroutine>();
    Gnar::TLuaParams<int32_t> start(1);
    ASSERT_TRUE(m_manager.StartCoroutine("Patrol", &start, root.get()));
    PushCall(L(), "Gather", 9);
    root->StartNewThread("Gather", L());
    ASSERT_EQ(root->GetChildren().Count(), 1);
    // A count above 0 would normally keep a finished child alive for its holder. It is saved as 2
    // so that the 0 expected after reading can only come from the read.
    root->GetChildren()[0]->SetWaitCount(2);
    struct SRoot
    {
        CLuaCoroutine* record = nullptr;
        ~SRoot() { delete record; }
        void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&record); }
    } saved, restored;
    saved.record = root.release();
    // Read with no registry behind it: no record gets its thread back.
    ASSERT_TRUE(ReadRoot(restored, WriteRoot(saved)));
    ASSERT_EQ(restored.record->GetChildren().Count(), 1);
    CLuaCoroutine* child = restored.record->GetChildren()[0];
    EXPECT_EQ(child->GetThread(), nullptr);
    EXPECT_EQ(child->GetWaitCount(), 0);
    // Kept, it would be out of every list and never deleted.
    Frame({restored.record});
    EXPECT_EQ(restored.record->GetChildren().Count(), 0);
}

// What the game world saves of the script side: the counter, then its records.
struct SWorld
{
    // Borrowed, and needed before a read as well as a write, since Serialize calls it first.
    CLuaManager* manager = nullptr;
    CLuaCoroutine* patrol = nullptr;
    CLuaCoroutine* boss = nullptr;
    void Serialize(ZorRenderer::Serializer s)
    {
        // Writing and reading share this function, so the order here is the order in the save. The
        // two records follow the counter.
        manager->SerializeCounters(s);
        s.SerializeOwnedPointer(&patrol);
        s.SerializeOwnedPointer(&boss);
    }
};

TEST(LuaSaveGame, RestoredCoroutinesResumeWhereTheyStopped)
{
    CScriptFolder folder;
    const std::string slot = folder.Path("slot.vsl");
    // Two frames of 250 ms stop both scripts in mid-course: Patrol has counted to its second line
    // and Boss still has a gatherer at work.
    constexpr int kFramesBefore = 2;
    constexpr int kFramesAfter = 14;
    std::vector<std::string> expected;
    Bytes world;
    float savedTimer = 0.0f;
    {
        CTestLuaManager twin;
        ASSERT_TRUE(twin.StartLua(folder.UserFolder().c_str()));
        SWorld state{&twin, new CLuaCoroutine(), new CLuaCoroutine()};
        Gnar::TLuaParams<int32_t> start(10);
        ASSERT_TRUE(twin.StartCoroutine("Patrol", &start, state.patrol));
        ASSERT_TRUE(twin.StartCoroutine("Boss", nullptr, state.boss));
        for (int i = 0; i < kFramesBefore; ++i)
            Frame({state.patrol, state.boss});
        // The script state and the records are saved between the same two frames. A frame run
        // between them would leave timers and threads that do not belong together.
        ASSERT_GT(twin.Save(slot.c_str()), 0);
        world = WriteRoot(state);
        savedTimer = state.patrol->GetWaitTimer();
        // Lines from before the save are dropped, so the expected list holds just what a restored
        // host should print.
        Output().clear();
        for (int i = 0; i < kFramesAfter; ++i)
            Frame({state.patrol, state.boss});
        expected = Output();
        delete state.patrol;
        delete state.boss;
    }
    // Patrol adds its step number to a running total, 10 + 1 = 11, then 13, 16 and 20, so the 16
    // shows that a script's local values came through the save.
    EXPECT_EQ(expected,
              (std::vector<std::string>{"boss 1 3 30 3", "patrol 3 16", "boss 2 after wait", "boss 3 loop 1",
                                        "boss 4 loop 2", "patrol 4 20", "boss 5 loop 3", "patrol done 20"}));

    CTestLuaManager restoredHost;
    ASSERT_TRUE(restoredHost.StartLua(folder.UserFolder().c_str()));
    const std::string script = TestSupport::ReadFile(slot);
    // The script state is loaded before the records, which look for their threads in it. Read the
    // other way round, they would stay without one.
    ASSERT_TRUE(restoredHost.Load(static_cast<int32_t>(script.size()), script.data()));
    SWorld restored{&restoredHost};
    ASSERT_TRUE(ReadRoot(restored, world));
    ASSERT_NE(restored.patrol, nullptr);
    ASSERT_NE(restored.boss, nullptr);
    ASSERT_NE(restored.patrol->GetThread(), nullptr);
    // The float is compared exactly because its bits are saved, not a rounded text.
    EXPECT_EQ(restored.patrol->GetWaitTimer(), savedTimer);
    // The manager must find the new record both by thread and by id, not the address it had in the
    // twin.
    EXPECT_EQ(restoredHost.FindCoroutine(restored.boss->GetThread()), restored.boss);
    EXPECT_EQ(restoredHost.GetCoroutines()[restored.boss->GetId()], restored.boss);
    EXPECT_EQ(restored.boss->GetChildren().Count(), 1); // the second gatherer is still at work
    Output().clear();
    for (int i = 0; i < kFramesAfter; ++i)
        Frame({restored.patrol, restored.boss});
    EXPECT_EQ(Output(), expected);
    // The records go while the host they are registered with is still there.
    delete restored.patrol;
    delete restored.boss;
}
TEST(LuaSaveGame, DamagedScriptSavesAreRefusedOrRunSafely)
{
    CScriptFolder folder;
    const std::string slot = folder.Path("slot.vsl");
    Bytes world;
    std::string script;
    {
        CTestLuaManager host;
        ASSERT_TRUE(host.StartLua(folder.UserFolder().c_str()));
        SWorld state{&host, new CLuaCoroutine(), new CLuaCoroutine()};
        Gnar::TLuaParams<int32_t> start(10);
        ASSERT_TRUE(host.StartCoroutine("Patrol", &start, state.patrol));
        ASSERT_TRUE(host.StartCoroutine("Boss", nullptr, state.boss));
        Frame({state.patrol, state.boss});
        ASSERT_GT(host.Save(slot.c_str()), 0);
        world = WriteRoot(state);
        script = TestSupport::ReadFile(slot);
        delete state.patrol;
        delete state.boss;
    }
    // The fixed seed gives the same damage on each run of a build, so a failing round can be
    // repeated.
    std::mt19937 random(77);
    // Both ends are included, hence size() - 1. The save checked above is not empty, so this does
    // not wrap round.
    std::uniform_int_distribution<size_t> position(0, script.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    // Only a few in a hundred damaged saves still load: enough rounds that some run on.
    int loaded = 0;
    for (int round = 0; round < 300; ++round)
    {
        // One byte of a fresh copy is changed, so damage does not pile up over the rounds. The
        // drawn value can equal the old one, about once in 256 rounds, and then the save is whole.
        std::string damaged = script;
        damaged[position(random)] = static_cast<char>(value(random));
        CTestLuaManager host;
        ASSERT_TRUE(host.StartLua(folder.UserFolder().c_str()));
        // Being refused is a good outcome for a damaged save, and the round ends there.
        if (!host.Load(static_cast<int32_t>(damaged.size()), damaged.data()))
            continue;
        ++loaded;
        SWorld restored{&host};
        // The records come from the undamaged save and may not match the loaded threads. No output
        // is compared in the frames that follow: reaching the end of the round is what counts.
        if (ReadRoot(restored, world))
        {
            for (int i = 0; i < 8; ++i)
                Frame({restored.patrol, restored.boss});
        }
        // After a failed read these may be null, which delete accepts.
        delete restored.patrol;
        delete restored.boss;
    }
    // If no damaged save had loaded, the part that runs the scripts would never have been tried.
    EXPECT_GT(loaded, 0);
}
} // namespace
