// The state stack: order of Init, Enter, Leave, Step, Update, Shutdown and deletion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Game/State.h"
#include "Src/Game/StateMachine.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Gnar;

namespace
{
using Journal = std::vector<std::string>;

// Writes every call it receives into the journal, and may act on its machine from inside one.
class CRecordingState : public CState
{
public:
    // Every state of a test gets the same journal, so calls to different states land in one list
    // and their relative order can be compared. The journal is kept by reference and must outlive
    // the state.
    CRecordingState(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    // Deletion leaves its own line, apart from Shutdown, so a test can tell a state that was shut
    // down from one whose memory is gone.
    ~CRecordingState() override { m_journal.push_back(m_name + " deleted"); }

    bool Init() override
    {
        m_journal.push_back(m_name + ".Init");
        // Recorded inside Init because a later check could not tell whether the machine set the
        // owner before or after that call.
        m_bOwnerSetAtInit = GetOwner() != nullptr;
        // False makes the state refuse, which stops a push or a change before the current state is
        // told to leave.
        return m_bAccept;
    }
    void Shutdown() override { m_journal.push_back(m_name + ".Shutdown"); }
    void Enter(CState* pPrevious) override
    {
        m_journal.push_back(m_name + ".Enter(" + NameOf(pPrevious) + ")");
        Run(m_onEnter);
    }
    void Leave(CState* pNext) override { m_journal.push_back(m_name + ".Leave(" + NameOf(pNext) + ")"); }
    void Step(float fStepMs) override
    {
        m_journal.push_back(m_name + ".Step(" + std::to_string(static_cast<int>(fStepMs)) + ")");
        Run(m_onStep);
    }
    int Update(const float* pFrameMs) override
    {
        // The cast drops the fraction, so a frame of 16.0f reads "16" in the journal.
        m_journal.push_back(m_name + ".Update(" + std::to_string(static_cast<int>(*pFrameMs)) + ")");
        Run(m_onUpdate);
        return m_iUpdateResult;
    }

    // Gives "null" for a null pointer and also for a state of another class, since the cast yields
    // null in both cases.
    static std::string NameOf(const CState* pState)
    {
        const auto* pRecording = dynamic_cast<const CRecordingState*>(pState);
        return pRecording ? pRecording->m_name : "null";
    }

    bool m_bAccept = true;
    bool m_bOwnerSetAtInit = false;
    int m_iUpdateResult = 0;
    // The hooks are empty unless a test fills them; each runs after its call is journalled, so
    // whatever it triggers follows that line.
    std::function<void()> m_onEnter;
    std::function<void()> m_onStep;
    std::function<void()> m_onUpdate;

private:
    // After the action the state reads its own members again: were it deleted under its own
    // call, the sanitizer would stop here.
    void Run(const std::function<void()>& action)
    {
        // Without a hook nothing more is written, so "still running" shows up only in tests that
        // act from inside a state.
        if (!action)
            return;
        action();
        m_journal.push_back(m_name + " still running");
    }

    Journal& m_journal;
    std::string m_name;
};

// Holds one machine and the journal its states write to. A test drives the machine, then compares
// the lines taken since the last Take with the exact sequence expected.
class StateMachineTest : public ::testing::Test
{
protected:
    // The raw pointer passes to the machine once a push or change accepts it; the machine then
    // deletes the state.
    CRecordingState* Make(const std::string& name) { return new CRecordingState(m_journal, name); }
    std::vector<std::string> Names(const Common::TArray<CState*>& states) const
    {
        std::vector<std::string> names;
        for (const CState* pState : states)
            names.push_back(CRecordingState::NameOf(pState));
        return names;
    }
    // Swapping leaves the member journal empty, so each expectation covers just the calls made
    // since the previous Take.
    Journal Take()
    {
        Journal taken;
        taken.swap(m_journal);
        return taken;
    }

    // Declared before the machine, so it is destroyed after it: states the machine still holds at
    // that point can write their "deleted" lines.
    Journal m_journal;
    CStateMachine m_machine;
    // A member rather than a literal, because Update takes the frame time by pointer.
    const float m_fFrameMs = 16.0f;
};
} // namespace

TEST_F(StateMachineTest, StartsEmptyWithReservedArrays)
{
    EXPECT_EQ(m_machine.GetCurrentState(), nullptr);
    EXPECT_TRUE(m_machine.Init());
    EXPECT_EQ(m_machine.GetPendingDeletes().Capacity(), 2);
    EXPECT_EQ(m_machine.GetStateStack().Capacity(), 4);
    // With no current state Update gives 0 and Step does nothing; neither needs a state to be
    // present.
    EXPECT_EQ(m_machine.Update(&m_fFrameMs), 0);
    m_machine.Step(50.0f);
    EXPECT_TRUE(m_journal.empty());
}

TEST_F(StateMachineTest, PushPushThenPop)
{
    CRecordingState* pA = Make("A");
    CRecordingState* pB = Make("B");
    ASSERT_TRUE(m_machine.PushState(pA));
    ASSERT_TRUE(m_machine.PushState(pB));
    // Init of the new state comes before Leave of the old one. That order lets a refusal in Init
    // leave the current state undisturbed.
    EXPECT_EQ(Take(), (Journal{"A.Init", "A.Enter(null)", "B.Init", "A.Leave(B)", "B.Enter(A)"}));
    EXPECT_EQ(Names(m_machine.GetStateStack()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(m_machine.GetCurrentState(), pB);
    EXPECT_EQ(pA->GetOwner(), &m_machine);
    EXPECT_TRUE(pB->m_bOwnerSetAtInit);

    EXPECT_TRUE(m_machine.PopState());
    // A popped state is shut down and deleted within PopState, after the state below has been
    // entered again. It does not pass through the pending list, unlike a state replaced by
    // ChangeState.
    EXPECT_EQ(Take(), (Journal{"B.Leave(A)", "A.Enter(B)", "B.Shutdown", "B deleted"}));
    EXPECT_EQ(m_machine.GetCurrentState(), pA);
    EXPECT_EQ(Names(m_machine.GetStateStack()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(m_machine.GetPendingDeletes().IsEmpty());
    m_machine.Shutdown();
}

TEST_F(StateMachineTest, ChangedStateIsDeletedAtTheNextUpdate)
{
    CRecordingState* pA = Make("A");
    CRecordingState* pC = Make("C");
    // Differs from the default result of 0, so the 7 returned by the machine's Update can only
    // have come from this state.
    pC->m_iUpdateResult = 7;
    m_machine.PushState(pA);
    Take();
    ASSERT_TRUE(m_machine.ChangeState(pC));
    // A has left but has not been shut down: ChangeState moves it to the pending list, where it
    // stays alive for now.
    EXPECT_EQ(Take(), (Journal{"C.Init", "A.Leave(C)", "C.Enter(A)"}));
    EXPECT_EQ(Names(m_machine.GetStateStack()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(Names(m_machine.GetPendingDeletes()), (std::vector<std::string>{"A"}));

    // Step leaves the pending list alone; only C's own step is journalled, and A waits for the
    // next Update.
    m_machine.Step(50.0f);
    EXPECT_EQ(Take(), (Journal{"C.Step(50)"}));

    EXPECT_EQ(m_machine.Update(&m_fFrameMs), 7);
    // Pending states go before the current one is updated, so C's update already runs without A.
    EXPECT_EQ(Take(), (Journal{"A.Shutdown", "A deleted", "C.Update(16)"}));
    EXPECT_TRUE(m_machine.GetPendingDeletes().IsEmpty());
    m_machine.Shutdown();
}

TEST_F(StateMachineTest, TwoChangesInOneFrameDeleteTheLaterFirst)
{
    m_machine.PushState(Make("A"));
    m_machine.ChangeState(Make("B"));
    m_machine.ChangeState(Make("C"));
    Take();
    m_machine.Update(&m_fFrameMs);
    // The changes leave A, then B in the pending list, and it is emptied from its end: B goes
    // first, then A, and only then is C updated.
    EXPECT_EQ(Take(), (Journal{"B.Shutdown", "B deleted", "A.Shutdown", "A deleted", "C.Update(16)"}));
    m_machine.Shutdown();
}

TEST_F(StateMachineTest, UpdateWithoutCurrentStateEmptiesPendingAndGivesZero)
{
    m_machine.PushState(Make("A"));
    m_machine.ChangeState(Make("B"));
    // Popping B deletes it at once and leaves the stack empty, while A, replaced earlier, is still
    // pending.
    m_machine.PopState();
    EXPECT_EQ(m_machine.GetCurrentState(), nullptr);
    Take();
    EXPECT_EQ(m_machine.Update(&m_fFrameMs), 0);
    EXPECT_EQ(Take(), (Journal{"A.Shutdown", "A deleted"}));
}

// A refused state stays with its caller. Push and change must keep the same rule, so both run
// through the same checks by member pointer.
TEST_F(StateMachineTest, RefusedStateIsNeitherStoredNorEnteredNorDeleted)
{
    using Operation = bool (CStateMachine::*)(CState*);
    const Operation operations[] = {&CStateMachine::PushState, &CStateMachine::ChangeState};
    for (const Operation operation : operations)
    {
        CRecordingState* pA = Make("A");
        m_machine.PushState(pA);
        // Also drops the "R deleted" line of the previous round, written when that round's local
        // state went out of scope after the last Take.
        Take();
        // A local object, not one from Make: the machine must not delete a state it refused, and
        // this one ends with the loop body.
        CRecordingState refused(m_journal, "R");
        refused.m_bAccept = false;
        EXPECT_FALSE((m_machine.*operation)(&refused));
        EXPECT_EQ(Take(), (Journal{"R.Init"}));
        EXPECT_EQ(m_machine.GetCurrentState(), pA);
        EXPECT_EQ(Names(m_machine.GetStateStack()), (std::vector<std::string>{"A"}));
        EXPECT_TRUE(m_machine.GetPendingDeletes().IsEmpty());
        // A null state is refused as well, with the same false result.
        EXPECT_FALSE((m_machine.*operation)(nullptr));
        m_machine.Shutdown();
        Take();
    }
}

TEST_F(StateMachineTest, PopOnEmptyMachineAssertsAndChangesNothing)
{
    m_machine.PushState(Make("A"));
    m_machine.ChangeState(Make("B"));
    m_machine.PopState();
    Take();
    // Installed after the setup, so the messages it holds come from the pop on the empty stack
    // alone.
    Common::CAssertCapture asserts;
    // The result is true even though there was nothing to pop; the assert message is what reports
    // the empty stack.
    EXPECT_TRUE(m_machine.PopState());
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"No State top pop!"}));
    EXPECT_TRUE(m_journal.empty());
    EXPECT_EQ(Names(m_machine.GetPendingDeletes()), (std::vector<std::string>{"A"}));
    m_machine.Shutdown();
}

TEST_F(StateMachineTest, ShutdownUnwindsTheStackThenDeletesPendingStates)
{
    m_machine.PushState(Make("P"));
    m_machine.ChangeState(Make("A"));
    m_machine.PushState(Make("B"));
    m_machine.PushState(Make("C"));
    Take();
    m_machine.Shutdown();
    // Shutdown works like repeated pops: each state below is entered again before the one above is
    // shut down, and the last one leaves towards null. P, replaced by A at the start, is pending
    // and goes after the whole stack.
    EXPECT_EQ(Take(), (Journal{"C.Leave(B)", "B.Enter(C)", "C.Shutdown", "C deleted", "B.Leave(A)",
                               "A.Enter(B)", "B.Shutdown", "B deleted", "A.Leave(null)", "A.Shutdown",
                               "A deleted", "P.Shutdown", "P deleted"}));
    EXPECT_EQ(m_machine.GetCurrentState(), nullptr);
    EXPECT_TRUE(m_machine.GetStateStack().IsEmpty());
    EXPECT_TRUE(m_machine.GetPendingDeletes().IsEmpty());
}

TEST_F(StateMachineTest, StateChangesItsMachineFromItsOwnStep)
{
    CRecordingState* pA = Make("A");
    CRecordingState* pB = Make("B");
    pA->m_onStep = [this, pB] { m_machine.ChangeState(pB); };
    m_machine.PushState(pA);
    Take();
    m_machine.Step(50.0f);
    // A's step goes on after ChangeState returns, which works because A is only pending; the next
    // Update deletes it.
    EXPECT_EQ(Take(), (Journal{"A.Step(50)", "B.Init", "A.Leave(B)", "B.Enter(A)", "A still running"}));
    EXPECT_EQ(m_machine.GetCurrentState(), pB);
    m_machine.Update(&m_fFrameMs);
    EXPECT_EQ(Take(), (Journal{"A.Shutdown", "A deleted", "B.Update(16)"}));
    m_machine.Shutdown();
}

// A state that pops itself runs on after PopState returns; it is deleted once its call ends.
TEST_F(StateMachineTest, StatePoppingItselfIsDeletedAfterItsOwnCall)
{
    struct Case
    {
        const char* where;
        bool bPushedBefore; // false: the push itself is the call that pops
        // Stores the pop in the hook of the call under test.
        std::function<void(CRecordingState&, std::function<void()>)> hook;
        // Makes the machine call that hook; the Enter case leaves it empty, since PushState has
        // already made the call.
        std::function<void(CStateMachine&)> drive;
        Journal expected;
    };
    const float frameMs = m_fFrameMs;
    // In each case Shutdown runs inside PopState, but "B deleted" follows "B still running":
    // deletion waits until the outermost call into B has returned. In the Update case A is entered
    // again but gets no update in that frame.
    const Case cases[] = {
        {"Step",
         true,
         [](CRecordingState& s, std::function<void()> pop) { s.m_onStep = std::move(pop); },
         [](CStateMachine& m) { m.Step(50.0f); },
         {"B.Step(50)", "B.Leave(A)", "A.Enter(B)", "B.Shutdown", "B still running", "B deleted"}},
        {"Update",
         true,
         [](CRecordingState& s, std::function<void()> pop) { s.m_onUpdate = std::move(pop); },
         [frameMs](CStateMachine& m) { m.Update(&frameMs); },
         {"B.Update(16)", "B.Leave(A)", "A.Enter(B)", "B.Shutdown", "B still running", "B deleted"}},
        {"Enter",
         false,
         [](CRecordingState& s, std::function<void()> pop) { s.m_onEnter = std::move(pop); },
         [](CStateMachine&) {},
         {"B.Init", "A.Leave(B)", "B.Enter(A)", "B.Leave(A)", "A.Enter(B)", "B.Shutdown", "B still running",
          "B deleted"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        CRecordingState* pA = Make("A");
        CRecordingState* pB = Make("B");
        c.hook(*pB, [this] { m_machine.PopState(); });
        m_machine.PushState(pA);
        if (c.bPushedBefore)
            m_machine.PushState(pB);
        // Taken before the late push, so the Enter case keeps "B.Init" in its journal while the
        // other two start at the driven call.
        Take();
        if (!c.bPushedBefore)
            m_machine.PushState(pB);
        c.drive(m_machine);
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(m_machine.GetCurrentState(), pA);
        EXPECT_EQ(Names(m_machine.GetStateStack()), (std::vector<std::string>{"A"}));
        m_machine.Shutdown();
        Take();
    }
}

TEST_F(StateMachineTest, ShutdownFromInsideAStateDeletesItAfterItsCall)
{
    CRecordingState* pA = Make("A");
    pA->m_onStep = [this] { m_machine.Shutdown(); };
    m_machine.PushState(pA);
    Take();
    m_machine.Step(50.0f);
    // Shutdown empties the machine at once, yet A's memory outlives its running Step, just as when
    // a state pops itself.
    EXPECT_EQ(Take(), (Journal{"A.Step(50)", "A.Leave(null)", "A.Shutdown", "A still running", "A deleted"}));
    EXPECT_EQ(m_machine.GetCurrentState(), nullptr);
}

TEST_F(StateMachineTest, DestroyedMachineDeletesTheStatesItStillHolds)
{
    // Declared outside the block so that it still exists when the machine's destructor deletes the
    // states.
    Journal journal;
    {
        CStateMachine machine;
        machine.PushState(new CRecordingState(journal, "A"));
        machine.ChangeState(new CRecordingState(journal, "B"));
        machine.PushState(new CRecordingState(journal, "C"));
        journal.clear();
    }
    // Destruction only deletes, with no Leave, Enter or Shutdown. The pending A goes first, then
    // the stack from the top, whereas Shutdown unwinds the stack before the pending list.
    EXPECT_EQ(journal, (Journal{"A deleted", "C deleted", "B deleted"}));
}

namespace
{
using SerialTest::Bytes;

// Pending P, stack A then B, as the machine writes them: each list is its count and buffer id,
// then one object id per state, then each state's 8-byte record.
Bytes SavedMachineBytes()
{
    // Ids are given in order of first appearance, buffers and states sharing one count: 1 for the
    // pending buffer, 2 for P, 3 for the stack buffer, 4 for A, 5 for B. The whole is 72 bytes.
    Bytes bytes;
    SerialTest::Put32(bytes, 1); // pending count
    SerialTest::Put64(bytes, 1); // its buffer id
    SerialTest::Put64(bytes, 2); // P
    SerialTest::Put64(bytes, 0); // P's record
    SerialTest::Put32(bytes, 2); // stack count
    SerialTest::Put64(bytes, 3); // its buffer id
    SerialTest::Put64(bytes, 4); // A
    SerialTest::Put64(bytes, 5); // B
    SerialTest::Put64(bytes, 0); // A's record
    SerialTest::Put64(bytes, 0); // B's record
    return bytes;
}
} // namespace

TEST_F(StateMachineTest, SavedStatesReadBackAsPlainStatesWithoutEnter)
{
    m_machine.PushState(Make("P"));
    m_machine.ChangeState(Make("A"));
    m_machine.PushState(Make("B"));
    const Bytes bytes = SerialTest::WriteBytes(m_machine);
    EXPECT_EQ(bytes, SavedMachineBytes());

    CStateMachine reader;
    // Gives the reader a state of its own, to show that a read shuts down and deletes what the
    // machine held before.
    reader.PushState(Make("Old"));
    Take();
    ASSERT_TRUE(SerialTest::ReadBytes(reader, bytes));
    EXPECT_EQ(Take(), (Journal{"Old.Leave(null)", "Old.Shutdown", "Old deleted"}));
    ASSERT_EQ(reader.GetPendingDeletes().Count(), 1);
    ASSERT_EQ(reader.GetStateStack().Count(), 2);
    // The current state is not stored separately in the bytes; after a read it is again the last
    // entry of the stack.
    EXPECT_EQ(reader.GetCurrentState(), reader.GetStateStack()[1]);
    for (const Common::TArray<CState*>* pList : {&reader.GetPendingDeletes(), &reader.GetStateStack()})
        for (const CState* pState : *pList)
        {
            EXPECT_EQ(pState->GetOwner(), &reader);
            // The stream names no class, so the states come back as plain ones and nothing of the
            // recording class survives.
            EXPECT_EQ(dynamic_cast<const CRecordingState*>(pState), nullptr);
        }
    // Writing the read machine gives the same bytes, so list order and id numbering survive the
    // round trip.
    EXPECT_EQ(SerialTest::WriteBytes(reader), bytes);
    EXPECT_EQ(reader.Update(&m_fFrameMs), 0);
    EXPECT_TRUE(reader.GetPendingDeletes().IsEmpty());
    reader.Shutdown();
    m_machine.Shutdown();
}

// A damaged or cut stream fails the read with a log line and leaves the machine empty; the
// states it made are freed (the sanitizer build checks for leaks).
TEST_F(StateMachineTest, DamagedSavedStatesFailTheRead)
{
    const Bytes good = SavedMachineBytes();
    // Overwrites one 8-byte id, lowest byte first, in a copy that is one record shorter: 64 bytes
    // instead of 72.
    const auto edited = [&good](size_t idOffset, uint64_t id)
    {
        Bytes bytes(good.begin(), good.end() - 8); // the shared or missing state has no record
        for (int i = 0; i < 8; ++i)
            bytes[idOffset + i] = uint8_t(id >> (8 * i));
        return bytes;
    };
    // B's id follows the pending count, buffer id, P's id, P's record, stack count, stack buffer
    // id and A's id: 4+8+8+8+4+8+8 = 48. A's id is the 8 bytes before it, at 40.
    const size_t kOffsetOfB = 4 + 8 + 8 + 8 + 4 + 8 + 8;
    const size_t kOffsetOfA = kOffsetOfB - 8;
    // Putting 4 at offset 48 names A twice, 0 there names no state, and 2 at offset 40 puts P in
    // the stack as well as in the pending list.
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"A twice", edited(kOffsetOfB, 4), "a state list names no state or one state twice"},
        {"no state", edited(kOffsetOfB, 0), "a state list names no state or one state twice"},
        {"P in both lists", edited(kOffsetOfA, 2), "a state list names no state or one state twice"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so the expected line must come from this read.
        Common::CLogCapture log;
        CStateMachine reader;
        EXPECT_FALSE(SerialTest::ReadBytes(reader, c.bytes));
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(reader.GetCurrentState(), nullptr);
        EXPECT_TRUE(reader.GetStateStack().IsEmpty());
        EXPECT_TRUE(reader.GetPendingDeletes().IsEmpty());
    }
    // Tries each cut from 0 to 71 bytes; the full 72 are left out because that read succeeds.
    for (size_t length = 0; length < good.size(); ++length)
    {
        CStateMachine reader;
        EXPECT_FALSE(SerialTest::ReadBytes(reader, Bytes(good.begin(), good.begin() + long(length))))
            << length;
        EXPECT_EQ(reader.GetCurrentState(), nullptr) << length;
        EXPECT_TRUE(reader.GetStateStack().IsEmpty()) << length;
        // Matters most for cuts from 28 bytes on: P and its record have then been read whole, yet
        // the failure further on must still leave the pending list empty.
        EXPECT_TRUE(reader.GetPendingDeletes().IsEmpty()) << length;
    }
}
