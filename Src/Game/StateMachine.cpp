// The state stack: push, change and pop, and the deletion of the states that left.
#include "Src/Game/StateMachine.h"

#include <algorithm>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Game/State.h"

namespace Gnar
{
// Marks the time a state's code runs. A state may pop itself (or have itself popped) from
// its own operations; it is deleted only once the outermost state call has returned.
class CStateMachine::CStateCall
{
public:
    // Nested calls only raise the depth. If a state pops itself from Step, the depth is 1 in Step
    // and 2 in PopState, so the state outlives both.
    explicit CStateCall(CStateMachine& machine) : m_machine(machine) { ++m_machine.m_iStateCallDepth; }
    ~CStateCall()
    {
        // Only the outermost call reaches 0. Deleting any earlier could free a state whose method
        // is still on the call stack.
        if (--m_machine.m_iStateCallDepth == 0)
            m_machine.DeleteDisposedStates();
    }
    CStateCall(const CStateCall&) = delete;
    CStateCall& operator=(const CStateCall&) = delete;

private:
    CStateMachine& m_machine;
};

CStateMachine::CStateMachine()
{
    m_kPendingDelete.Reserve(2);
    m_kStack.Reserve(4);
}

CStateMachine::~CStateMachine()
{
    DeleteHeldStates();
}

bool CStateMachine::Init()
{
    return true;
}

// Popping re-enters each lower state before it is popped in turn, so Enter must cope with a
// machine that is shutting down. States replaced by ChangeState are on no stack, hence the second
// pass.
void CStateMachine::Shutdown()
{
    while (GetCurrentState())
        PopState();
    DeletePendingStates();
}

void CStateMachine::Step(float fStepMs)
{
    CState* const pCurrent = GetCurrentState();
    if (!pCurrent)
        return;
    // Declared after the empty check and before the state runs, so the guard outlives the call and
    // pCurrent stays valid until Step returns.
    CStateCall call(*this);
    pCurrent->Step(fStepMs);
}

int CStateMachine::Update(const float* pFrameMs)
{
    // Runs before the current state is read, because a Shutdown called here may itself push,
    // change or pop.
    DeletePendingStates();
    CState* const pCurrent = GetCurrentState();
    if (!pCurrent)
        return 0;
    CStateCall call(*this);
    return pCurrent->Update(pFrameMs);
}

bool CStateMachine::PushState(CState* pState)
{
    if (!PrepareState(pState))
        return false;
    // Read after Init, which may have altered the stack.
    CState* const pPrevious = GetCurrentState();
    if (pPrevious)
    {
        // The new state is not on the stack yet, so during Leave the previous one still counts as
        // current.
        CStateCall call(*this);
        pPrevious->Leave(pState);
    }
    EnterOnTop(pState, pPrevious);
    return true;
}

bool CStateMachine::ChangeState(CState* pState)
{
    if (!PrepareState(pState))
        return false;
    CState* const pOld = GetCurrentState();
    if (pOld)
    {
        {
            CStateCall call(*this);
            pOld->Leave(pState);
        }
        // Searched for by pointer instead of dropping the top entry, since Leave may have pushed
        // another state over it.
        RemoveFromStack(pOld);
        // Shutdown waits for the next Update, so the old state is still intact when the new
        // state's Enter receives it.
        m_kPendingDelete.Add(pOld);
    }
    EnterOnTop(pState, pOld);
    return true;
}

// Popping an empty stack raises the assert yet still returns true, so the result does not tell
// whether a state was removed.
bool CStateMachine::PopState()
{
    CState* const pLeaving = GetCurrentState();
    if (!pLeaving)
    {
        Common::ShowAssert("No State top pop!");
        return true;
    }
    CState* const pNext = StateBelowTop();
    // Covers the whole function, so DisposeState always queues here. The state is deleted when
    // this guard closes, or later if an outer state call is still running.
    CStateCall call(*this);
    pLeaving->Leave(pNext);
    RemoveFromStack(pLeaving);
    // Enter comes before the leaving state's Shutdown, so the state below can still read from it.
    if (pNext)
        pNext->Enter(pLeaving);
    pLeaving->Shutdown();
    DisposeState(pLeaving);
    return true;
}

void CStateMachine::Serialize(ZorRenderer::Serializer s)
{
    const bool bReading = s.IsReading();
    // The qualified call runs this class's Shutdown even when a derived machine overrides it.
    if (bReading)
        CStateMachine::Shutdown();
    // Pending states come first in the stream, then the stack; reading and writing share this
    // order.
    s.SerializeArray(m_kPendingDelete);
    s.SerializeArray(m_kStack);
    if (!bReading || s.HasFailed())
        return;
    // The arrays and states now belong to the run until it ends: checked and owned in place.
    if (!AreRestoredStatesSound())
    {
        s.GetManager().Fail("a state list names no state or one state twice");
        return;
    }
    for (CState* pState : m_kPendingDelete)
        pState->m_pOwner = this;
    for (CState* pState : m_kStack)
        pState->m_pOwner = this;
}

void CStateMachine::DeletePendingStates()
{
    while (!m_kPendingDelete.IsEmpty())
    {
        const int last = m_kPendingDelete.Count() - 1;
        CState* const pState = m_kPendingDelete[last];
        // Taken off the list before Shutdown runs, so a nested call cannot shut the same state
        // down twice. States added meanwhile are picked up by the loop.
        m_kPendingDelete.RemoveAt(last);
        if (!pState)
            continue;
        {
            // Scoped to end before DisposeState, which can then delete at once unless an outer
            // state call is running.
            CStateCall call(*this);
            pState->Shutdown();
        }
        DisposeState(pState);
    }
}

bool CStateMachine::PrepareState(CState* pState)
{
    if (!pState)
        return false;
    // Set before Init, so the state can already reach its machine there.
    pState->m_pOwner = this;
    CStateCall call(*this);
    return pState->Init();
}

// On top (current) before Enter, so that a state that pushes, changes or pops from its own
// Enter finds itself current.
void CStateMachine::EnterOnTop(CState* pState, CState* pPrevious)
{
    m_kStack.Add(pState);
    CStateCall call(*this);
    pState->Enter(pPrevious);
}

// Every entry a state, and no state named twice in either list.
bool CStateMachine::AreRestoredStatesSound() const
{
    const Common::TArray<CState*>* const lists[] = {&m_kPendingDelete, &m_kStack};
    // Shared by both lists: a state that is both pending and stacked would otherwise be deleted
    // twice.
    std::vector<const CState*> seen;
    for (const Common::TArray<CState*>* pList : lists)
    {
        for (const CState* pState : *pList)
        {
            if (!pState || std::find(seen.begin(), seen.end(), pState) != seen.end())
                return false;
            seen.push_back(pState);
        }
    }
    return true;
}

CState* CStateMachine::TopOfStack() const
{
    return m_kStack.IsEmpty() ? nullptr : m_kStack[m_kStack.Count() - 1];
}

CState* CStateMachine::StateBelowTop() const
{
    const int count = m_kStack.Count();
    // With two states the one below is index 0; with one or none there is nothing to return to.
    return count >= 2 ? m_kStack[count - 2] : nullptr;
}

void CStateMachine::RemoveFromStack(const CState* pState)
{
    for (int i = m_kStack.Count() - 1; i >= 0; --i)
    {
        if (m_kStack[i] == pState)
        {
            m_kStack.RemoveAt(i);
            return;
        }
    }
}

void CStateMachine::DisposeState(CState* pState)
{
    if (m_iStateCallDepth > 0)
    {
        m_kDisposed.Add(pState);
        return;
    }
    delete pState;
}

void CStateMachine::DeleteDisposedStates()
{
    while (!m_kDisposed.IsEmpty())
    {
        const int last = m_kDisposed.Count() - 1;
        CState* const pState = m_kDisposed[last];
        // Removed before deletion, so a destructor that leads back here cannot meet the same
        // pointer again.
        m_kDisposed.RemoveAt(last);
        delete pState;
    }
}

void CStateMachine::DeleteHeldStates()
{
    // No Shutdown runs on this path, only destructors: disposed states first, then pending ones,
    // then the stack from top to bottom.
    DeleteDisposedStates();
    for (int i = m_kPendingDelete.Count() - 1; i >= 0; --i)
        delete m_kPendingDelete[i];
    for (int i = m_kStack.Count() - 1; i >= 0; --i)
        delete m_kStack[i];
    m_kPendingDelete.Clear();
    m_kStack.Clear();
}
} // namespace Gnar
