// CState: one mode of an actor's state machine (game, GUI, camera and controller states).
#pragma once

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CStateMachine;

// A state is created with new by its caller and handed to a machine, which owns it from then
// on. Its life: Init (may refuse), Enter, any number of Step and Update calls while current,
// Leave and Enter again around states pushed over it, then Leave, Shutdown and deletion.
class CState
{
public:
    CState() = default;
    virtual ~CState();
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    // Prepares the state before it is stored; false refuses it.
    virtual bool Init();
    // Releases what Init and the state's life built; called once, just before deletion.
    virtual void Shutdown();
    // The state becomes current; previous is the state that was current (null when none).
    virtual void Enter(CState* pPrevious);
    // The state stops being current; next is the state that becomes current (null when none).
    virtual void Leave(CState* pNext);
    // One fixed simulation step of the given length in milliseconds.
    virtual void Step(float fStepMs);
    // Once per rendered frame; the result is handed back to the machine's caller.
    virtual int Update(const float* pFrameMs);

    // The state's saved record: 8 bytes that stand for the table and owner words of a state.
    // Both are addresses of the run that wrote them, so they are written as 0 and ignored on
    // reading (the machine that reads becomes the owner).
    void Serialize(ZorRenderer::Serializer s);

    // The machine that runs the state; null until the state is pushed or changed to.
    CStateMachine* GetOwner() const { return m_pOwner; }

private:
    friend class CStateMachine;
    CStateMachine* m_pOwner = nullptr;
};
} // namespace Gnar
