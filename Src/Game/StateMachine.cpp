// The state stack: push, change and pop, and the deletion of the states that left.
#include "Src/Game/StateMachine.h"

#include <utility>

#include "Common/Assert.h"
#include "Src/Game/State.h"

namespace Gnar
{
// Marks the time a state's code runs. A state may pop itself (or have itself popped) from
// its own operations; it is deleted only once the outermost state call has returned.
class CStateMachine::CStateCall
{
public:
    explicit CStateCall(CStateMachine& machine) : m_machine(machine) { ++m_machine.m_iStateCallDepth; }
    ~CStateCall()
    {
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

void CStateMachine::Shutdown()
{
    while (m_pCurrent)
        PopState();
    DeletePendingStates();
}

void CStateMachine::Step(float fStepMs)
{
    if (!m_pCurrent)
        return;
    CStateCall call(*this);
    m_pCurrent->Step(fStepMs);
}

int CStateMachine::Update(const float* pFrameMs)
{
    DeletePendingStates();
    if (!m_pCurrent)
        return 0;
    CStateCall call(*this);
    return m_pCurrent->Update(pFrameMs);
}

bool CStateMachine::PushState(CState* pState)
{
    if (!PrepareState(pState))
        return false;
    CState* const pPrevious = m_pCurrent;
    if (pPrevious)
    {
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
    CState* const pOld = m_pCurrent;
    if (pOld)
    {
        {
            CStateCall call(*this);
            pOld->Leave(pState);
        }
        RemoveFromStack(pOld);
        m_kPendingDelete.Add(pOld);
    }
    EnterOnTop(pState, pOld);
    return true;
}

bool CStateMachine::PopState()
{
    CState* const pLeaving = m_pCurrent;
    if (!pLeaving)
    {
        Common::ShowAssert("No State top pop!");
        return true;
    }
    CState* const pNext = StateBelowTop();
    CStateCall call(*this);
    pLeaving->Leave(pNext);
    RemoveFromStack(pLeaving);
    m_pCurrent = TopOfStack();
    if (pNext)
        pNext->Enter(pLeaving);
    pLeaving->Shutdown();
    DisposeState(pLeaving);
    return true;
}

void CStateMachine::RestoreStates(Common::TArray<CState*> kPendingDelete, Common::TArray<CState*> kStack)
{
    CStateMachine::Shutdown();
    AdoptRestoredStates(m_kPendingDelete, kPendingDelete);
    AdoptRestoredStates(m_kStack, kStack);
    m_pCurrent = TopOfStack();
}

void CStateMachine::DeletePendingStates()
{
    while (!m_kPendingDelete.IsEmpty())
    {
        const int last = m_kPendingDelete.Count() - 1;
        CState* const pState = m_kPendingDelete[last];
        m_kPendingDelete.RemoveAt(last);
        if (!pState)
            continue;
        {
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
    pState->m_pOwner = this;
    CStateCall call(*this);
    return pState->Init();
}

// Current before Enter, so that a state that pushes, changes or pops from its own Enter finds
// itself on top.
void CStateMachine::EnterOnTop(CState* pState, CState* pPrevious)
{
    m_kStack.Add(pState);
    m_pCurrent = pState;
    CStateCall call(*this);
    pState->Enter(pPrevious);
}

// A stream may name no state or one state twice: such entries are dropped, so the machine
// never holds a null state or deletes one twice. The stream's owner belonged to another run;
// the owner is the machine that reads.
void CStateMachine::AdoptRestoredStates(Common::TArray<CState*>& kInto, const Common::TArray<CState*>& kRead)
{
    for (CState* pState : kRead)
    {
        if (!pState || m_kPendingDelete.Find(pState) >= 0 || m_kStack.Find(pState) >= 0)
            continue;
        pState->m_pOwner = this;
        kInto.Add(pState);
    }
}

CState* CStateMachine::TopOfStack() const
{
    return m_kStack.IsEmpty() ? nullptr : m_kStack[m_kStack.Count() - 1];
}

CState* CStateMachine::StateBelowTop() const
{
    const int count = m_kStack.Count();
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
        m_kDisposed.RemoveAt(last);
        delete pState;
    }
}

void CStateMachine::DeleteHeldStates()
{
    DeleteDisposedStates();
    for (int i = m_kPendingDelete.Count() - 1; i >= 0; --i)
        delete m_kPendingDelete[i];
    for (int i = m_kStack.Count() - 1; i >= 0; --i)
        delete m_kStack[i];
    m_kPendingDelete.Clear();
    m_kStack.Clear();
    m_pCurrent = nullptr;
}
} // namespace Gnar
