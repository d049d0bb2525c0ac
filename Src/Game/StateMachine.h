// CStateMachine: the stack of states that every actor running through modes is built on.
#pragma once

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CState;

// The state on top of the stack is the current one and receives the actor's steps and frame
// updates. A pushed state keeps the old one below it; a changed-to state replaces it, and the
// old one is shut down and deleted at the start of the next Update; a popped state is shut
// down and deleted at once. The machine owns every state on its stack and waiting for
// deletion. Main thread only.
class CStateMachine
{
public:
    CStateMachine();
    // Deletes the states still held (Shutdown has not run for them); owners shut down first.
    virtual ~CStateMachine();
    CStateMachine(const CStateMachine&) = delete;
    CStateMachine& operator=(const CStateMachine&) = delete;

    // Called once after construction; true when the actor is ready.
    virtual bool Init();
    // Called once before deletion: pops every state, then deletes the states that left.
    virtual void Shutdown();
    // One fixed simulation step for the current state.
    virtual void Step(float fStepMs);
    // Deletes the states that left by a change, then updates the current state and returns
    // its result (0 without a current state).
    virtual int Update(const float* pFrameMs);
    // The states waiting for deletion, then the stack, each as an array of state pointers.
    // Reading shuts down the states held so far, and the top of the restored stack becomes
    // current without being entered; the restored states are plain states owned by this
    // machine. A stream that names no state, or one state twice, fails the read.
    virtual void Serialize(ZorRenderer::Serializer s);

    // Each takes ownership of the state once its Init accepts it; a refused state stays the
    // caller's. A null state is refused.
    bool PushState(CState* pState);
    bool ChangeState(CState* pState);
    // Removes the current state; the one below becomes current again.
    bool PopState();

    // The top of the stack: null exactly when the stack is empty.
    CState* GetCurrentState() const { return TopOfStack(); }
    // Bottom first.
    const Common::TArray<CState*>& GetStateStack() const { return m_kStack; }
    // In the order the states left.
    const Common::TArray<CState*>& GetPendingDeletes() const { return m_kPendingDelete; }

protected:
    // Shuts down and deletes the states that left by a change, the last to leave first.
    void DeletePendingStates();

private:
    class CStateCall;

    bool PrepareState(CState* pState);
    void EnterOnTop(CState* pState, CState* pPrevious);
    bool AreRestoredStatesSound() const;
    CState* TopOfStack() const;
    CState* StateBelowTop() const;
    void RemoveFromStack(const CState* pState);
    void DisposeState(CState* pState);
    void DeleteDisposedStates();
    void DeleteHeldStates();

    Common::TArray<CState*> m_kPendingDelete;
    Common::TArray<CState*> m_kStack;
    // States popped while some state's code still runs: deleted once that code has returned.
    Common::TArray<CState*> m_kDisposed;
    int m_iStateCallDepth = 0;
};
} // namespace Gnar
