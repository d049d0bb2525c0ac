// CTransportRequest: an order to carry goods to a cell of a player dungeon, driven by its own
// script coroutine: its id, its state (2 and 3 end it), its worker, dungeon and target cell,
// and the flag its script raises when it wants a worker. Lockstep state.
#pragma once

#include <cstdint>
#include <memory>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CLuaCoroutine;

class CTransportRequest
{
public:
    static constexpr int32_t kStateDelivered = 2;
    static constexpr int32_t kStateEnded = 3;

    CTransportRequest();
    CTransportRequest(uint16_t id, int8_t dungeon, int32_t targetCell);
    virtual ~CTransportRequest();
    CTransportRequest(const CTransportRequest&) = delete;
    CTransportRequest& operator=(const CTransportRequest&) = delete;

    // One step: the request's coroutine runs its timers.
    void Update(float stepMs);
    // Id, state, worker, dungeon, target cell, the wants-worker flag.
    virtual void Serialize(ZorRenderer::Serializer s);
    // Whether the dungeon's step is done with it: state 3, or state 2 without a worker.
    bool IsFinished() const;

    uint16_t GetId() const { return m_uId; }
    int32_t GetState() const { return m_iState; }
    void SetState(int32_t state) { m_iState = state; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetTargetCell() const { return m_iTargetCell; }
    bool WantsWorker() const { return m_bWantsWorker; }
    void SetWantsWorker(bool wants) { m_bWantsWorker = wants; }
    CLuaCoroutine& GetCoroutine() { return *m_pCoroutine; }

private:
    uint16_t m_uId = 0;
    int32_t m_iState = 0;
    uint16_t m_uWorker = 0;
    int8_t m_iDungeon = -1;
    int32_t m_iTargetCell = 0;
    bool m_bWantsWorker = false;
    std::unique_ptr<CLuaCoroutine> m_pCoroutine;
};
} // namespace Gnar
