// CTransportRequest: an item lying in a player dungeon that a worker is to carry somewhere: a
// bag model on the floor with a loot effect, the cell a worker picks it up from, the drop-off
// place the scripts chose, a life after which it expires, its state, and a script coroutine of
// its own that answers the workers' questions (the actions below). The player dungeon steps it,
// offers it to its workers ("SkillTransport") and deletes it once delivered or expired. The
// state, cells and life are lockstep state; the bag and the effect follow them in the frame.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/FixedVector3.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
namespace Gfx
{
class CObject;
}
class CActorCharacter;
class CActorDungeon;
class CActorSession;
class CLuaCoroutine;
class CNavMap;

enum ETransportState : int32_t
{
    TransportNone = -1,
    TransportValidated = 0,
    TransportPickedUp = 1,
    TransportDroppedOff = 2,
    TransportExpired = 3,
};

// The first value the order's coroutine is resumed with.
enum ETransportAction : int32_t
{
    TransportIsAvailable = 0,
    TransportGetPickUpCell = 1,
    TransportGetDropOffCell = 2,
    TransportArrived = 3,
    TransportDropOff = 4,
    TransportTimerExpired = 5,
    TransportUnregistered = 6,
};

class CTransportRequest
{
public:
    static constexpr const char* kBagWeapon = "WorkerMediumBag.weapon";
    static constexpr const char* kBagBone = "weapon_01";
    static constexpr const char* kLootFx = "Loot.fx";
    static constexpr const char* kSkill = "SkillTransport";
    // The loot effect's height over the floor (5 world units) and its fade.
    static constexpr int64_t kLootHeight = 3355443;
    static constexpr float kLootFade = 0.5f;
    // The bag lies beside its cell's centre: (along, across) by angle 0 (35.5 and -64 world units).
    static constexpr int64_t kBagAlong = 23823646;
    static constexpr int64_t kBagAcross = 42949672;

    // Empty: ids, cells and dungeons 0, no bag, no effect (-1), state None, item kind -1, no
    // coroutine, life 0, not available, angle 0; of no world until one is given.
    CTransportRequest();
    explicit CTransportRequest(CActorSession* session);
    static CTransportRequest* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    // The bag, the coroutine and the loot effect go.
    virtual ~CTransportRequest();
    CTransportRequest(const CTransportRequest&) = delete;
    CTransportRequest& operator=(const CTransportRequest&) = delete;

    // Sets the order up on the cell of the dungeon at the angle ((angle + 360) mod 360): its
    // place, its bag, Validated, the configured life and a new coroutine (not started).
    void Create(int8_t dungeon, int32_t cell, int32_t angle);
    // One step: the coroutine's update; an order whose life ran out expires; while it waits on
    // the floor its life runs, and TimerExpired goes to the coroutine when it runs out.
    void Step(float stepMs);
    // Posts the action with its values to the coroutine: IsAvailable now, the others at its
    // next update ("ResumeRequest switch missing case" for another value).
    void ResumeRequest(int32_t action);
    // The drop-off target and dungeon; the drop-off cell becomes the target's first navigable
    // edge neighbour (kept without one).
    void SetDropOffCell(int32_t target, int8_t dungeon);
    // The worker takes the item when it stands within one cell of it (else the failure is
    // logged and false).
    bool PickUpItem(const CActorCharacter& worker);
    // The worker puts the item down: delivered at the target (true), else on the worker's cell
    // (false). The worker's first hand lets go of it either way.
    bool DropOff(CActorCharacter* worker, bool atTarget);
    // The worker gives the order up: Unregistered goes to the coroutine, a carried item is
    // dropped where the worker stands and waits with a full life again; no worker.
    void UnregisterWorker(CActorCharacter* worker);
    // Request id, worker (int16), dungeon (byte), cell, pick-up cell, drop-off dungeon (byte),
    // drop-off cell, drop-off target, item kind, state (int32 each), the coroutine, life
    // (float), angle (int32). Reading checks the dungeon, cells, state and angle and makes the
    // bag and the loot effect again on the cell.
    virtual void Serialize(ZorRenderer::Serializer s);
    // Once the world read every dungeon: the order's dungeon and cells are checked (a failure
    // fails the read), a drop-off off every player dungeon's grid is logged and cleared (the
    // order waits for another), and its bag made.
    bool OnWorldRead(ZorRenderer::SerializationManager& manager, CActorSession& session);
    // Whether the dungeon's step deletes it: dropped off without a worker, or expired.
    bool IsFinished() const;

    void SetSession(CActorSession* session) { m_pSession = session; }
    int32_t GetId() const { return m_iId; }
    void SetId(int32_t id) { m_iId = id; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetCell() const { return m_iCell; }
    int32_t GetPickUpCell() const { return m_iPickUpCell; }
    int8_t GetDropOffDungeon() const { return m_iDropOffDungeon; }
    int32_t GetDropOffCell() const { return m_iDropOffCell; }
    int32_t GetDropOffTarget() const { return m_iDropOffTarget; }
    int32_t GetState() const { return m_iState; }
    void SetState(int32_t state) { m_iState = state; }
    int32_t GetItemKind() const { return m_iItemKind; }
    void SetItemKind(int32_t kind) { m_iItemKind = kind; }
    float GetLife() const { return m_fLife; }
    void SetLife(float seconds) { m_fLife = seconds; }
    bool IsAvailable() const { return m_bAvailable; }
    void SetAvailable(bool available) { m_bAvailable = available; }
    int32_t GetAngle() const { return m_iAngle; }
    int32_t GetLootFxId() const { return m_iLootFxId; }
    // The bag on the floor (or in a worker's hand), or null.
    Gfx::CObject* GetBag() const { return m_pBag.get(); }
    CLuaCoroutine* GetCoroutine() const { return m_pCoroutine; }

private:
    // The cell, the dungeon and the pick-up cell: an item next to a wall moves to the first
    // open cell around it.
    void SetLocation(int32_t cell, int8_t dungeon);
    // A new bag on the item's cell, and its loot effect.
    void CreateBag();
    // The bag on the item's cell, turned by the angle, shown.
    void PlaceBag();
    void AddLootFx(const Common::FixedVector3& position);
    void RemoveLootFx();
    // The bag's place: the cell's centre moved by the angle's offset.
    Common::FixedVector3 GetBagPosition() const;
    CActorDungeon* GetDungeonActor(int8_t dungeon) const;
    CNavMap* GetGrid(int8_t dungeon) const;
    bool IsPlayerDungeon(int8_t dungeon) const;
    // Whether the cell is one of the dungeon's grid.
    bool IsOnGrid(int8_t dungeon, int32_t cell) const;
    // A read drop-off must be a cell of a player dungeon's grid; another is logged and cleared.
    void CheckReadDropOff();
    float GetConfiguredLife() const;
    // A read worker's hand that carried the bag takes it again: the hands were rebuilt before
    // the bag was made.
    void ReturnToCarrier();
    // The worker's first hand lets go of the bag.
    void ReleaseHand(CActorCharacter& worker);

    CActorSession* m_pSession = nullptr; // not owned, not saved

    // The members in their order.
    int32_t m_iId = 0;
    uint16_t m_uWorker = 0;
    std::unique_ptr<Gfx::CObject> m_pBag;
    int32_t m_iLootFxId = -1;
    int8_t m_iDungeon = 0;
    int32_t m_iCell = 0;
    int32_t m_iPickUpCell = 0;
    int8_t m_iDropOffDungeon = 0;
    int32_t m_iDropOffCell = 0;
    int32_t m_iDropOffTarget = 0;
    int32_t m_iState = TransportNone;
    int32_t m_iItemKind = -1;
    CLuaCoroutine* m_pCoroutine = nullptr; // owned
    float m_fLife = 0.0f;
    bool m_bAvailable = false;
    int32_t m_iAngle = 0;
};
} // namespace Gnar
