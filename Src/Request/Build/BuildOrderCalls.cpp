// CBuildOrderCalls: the build orders' script calls on the orders of a game world's dungeons.
#include "Src/Request/Build/BuildOrderCalls.h"

#include <memory>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Level/Level.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Build/RoomBuildRequest.h"

namespace Gnar
{
namespace
{
// A room name longer than this is cut before ".room" is appended (the registration names
// are at most 127 characters).
constexpr size_t kMaxRoomNameLength = 122;

// Only the four exact values pass. Nothing is wrapped into range first, so 360 and -90 are refused
// just as 45 is.
bool IsQuarterTurn(int32_t angle)
{
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}
} // namespace

uint16_t CBuildOrderCalls::AddRoomBuildRequest(const char* roomName, int8_t dungeon, int32_t cell,
                                               int32_t angle, bool instant)
{
    if (!roomName)
        return 0;
    CLevel* level = m_session.GetLevel();
    // The cut keeps the full name within the limit: 122 characters plus the 5 of ".room" make 127.
    // Two names that differ only after character 122 lead to the same prefab.
    const std::string registration = std::string(roomName).substr(0, kMaxRoomNameLength) + ".room";
    const int32_t roomIndex = level ? level->FindRoomIndex(registration.c_str()) : -1;
    if (roomIndex < 0)
        return 0;
    const CActorDungeon* owner = m_session.GetDungeon(dungeon);
    CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    if (!grid)
        return 0;
    // The linear index must lie in the grid before GetCell is asked for it below: a grid of 10 by
    // 8 takes 0 to 79.
    if (cell < 0 || cell >= grid->GetWidth() * grid->GetHeight())
    {
        Common::ShowAssert("index out of range");
        return 0;
    }
    // A turn that is no quarter turn would place none of the footprint: the order could never
    // be built, so it is refused before anything is paid.
    if (!IsQuarterTurn(angle))
        return 0;
    // The order belongs to this function until it is moved into the dungeon's list, so a return
    // before that, such as after a failed Commit, also deletes it.
    std::unique_ptr<CRoomBuildRequest> request;
    if (instant)
    {
        request = std::make_unique<CRoomBuildRequest>(&m_session, dungeon, true);
        request->SetAngle(angle);
        request->SwitchToRoomIndex(roomIndex);
    }
    else
        request = std::make_unique<CRoomBuildRequest>(&m_session, dungeon, angle, roomIndex);
    if (!request->Commit(dungeon, grid->GetCell(cell), !instant, instant, true))
        return 0;
    // The room id is taken while the order still exists; the order is deleted on return and never
    // enters the dungeon's list.
    if (instant)
        return request->BuildRoom(false, nullptr);
    if (IBuildOrderDungeon* orders = FindBuildOrderDungeon(&m_session, dungeon))
        orders->AddRequest(std::move(request));
    // A queued order answers 0 just as a refused one does, so a caller cannot tell the two apart
    // by the result.
    return 0;
}

uint16_t CBuildOrderCalls::BuildRoom(int8_t dungeon, int32_t requestId)
{
    // The cast gives null both for a missing order and for one that is not a room order, so either
    // ends here with 0.
    auto* request = dynamic_cast<CRoomBuildRequest*>(FindRequest(dungeon, requestId));
    if (!request)
        return 0;
    LogMessage(LOG_POS, "Build room ordered");
    // The order is not touched again after this call; the crafter step below works from the id
    // that was passed in.
    const uint16_t id = request->BuildRoom(true, nullptr);
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(&m_session, dungeon);
    // With four players, dungeons 1 to 4 pass and 0 or 5 skip the step. The timer is removed
    // whatever id the build returned.
    if (dungeon >= 1 && dungeon <= m_session.GetPlayerCount() && orders && orders->GetOrderCrafter())
        orders->GetOrderCrafter()->RemoveCraft(requestId);
    LogMessage(LOG_POS, "Build room done");
    return id;
}

bool CBuildOrderCalls::IsValidRequest(uint16_t worker, int32_t requestId) const
{
    return FindWorkerRequest(worker, requestId) != nullptr;
}

bool CBuildOrderCalls::RegisterWorker(uint16_t worker, int32_t requestId)
{
    CBuildRequest* request = FindWorkerRequest(worker, requestId);
    // Worker 0 means that the order is free. A worker that registers a second time for its own
    // order also gets false.
    if (!request || request->GetWorker() != 0)
        return false;
    request->SetWorker(worker);
    request->RegisterWorker(worker);
    return true;
}

void CBuildOrderCalls::UnregisterWorker(uint16_t worker)
{
    // The dungeon is reached through the character, so this has to run while the worker's id can
    // still be looked up; afterwards no order is released.
    const CActorCharacter* character = m_session.GetCharacterById(worker);
    IBuildOrderDungeon* orders =
        character ? FindBuildOrderDungeon(&m_session, character->GetDungeon()) : nullptr;
    if (!orders)
        return;
    // The loop walks its own copy of the list, so it does not depend on the dungeon's list staying
    // unchanged while orders release their worker.
    const Common::TArray<CBuildRequest*> requests = orders->GetRequests();
    for (CBuildRequest* request : requests)
        if (request && request->GetWorker() == worker)
            request->ReleaseWorker();
}

CBuildOrderCalls::IndexList CBuildOrderCalls::GetNextCellToDig(uint16_t worker, int32_t requestId)
{
    IndexList indexes;
    CBuildRequest* request = FindWorkerRequest(worker, requestId);
    if (!request)
        return indexes;
    CBuildRequest::CellList cells;
    const int32_t answer = request->GetNextCellsToDig(worker, cells);
    // Listed cells take precedence and the answer is then ignored. With an empty list, an answer
    // of 0 is a real cell and is added, while -1 leaves the result empty.
    if (cells.IsEmpty())
    {
        if (answer >= 0)
            indexes.Add(answer);
        return indexes;
    }
    const CActorDungeon* owner = m_session.GetDungeon(request->GetDungeon());
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    for (const CNavCell* cell : cells)
    {
        // A null cell is skipped and the others still count. Without a grid no index can be
        // computed, so every listed cell is skipped and the result is empty.
        if (!cell || !grid)
        {
            Common::ShowAssert("Retrieved cell is NULL");
            continue;
        }
        indexes.Add(grid->GetCellIndex(*cell));
    }
    return indexes;
}

CBuildOrderCalls::IndexList CBuildOrderCalls::Dig(uint16_t worker, int32_t requestId)
{
    IndexList drops;
    CBuildRequest* request = FindWorkerRequest(worker, requestId);
    if (!request)
        return drops;
    const CLuaParamsInts drop = request->Dig(worker);
    for (int32_t i = 0; i < drop.GetNumParams(); ++i)
        drops.Add(drop.GetParam(i));
    return drops;
}

float CBuildOrderCalls::UpdateBuildTime(int8_t dungeon, int32_t requestId)
{
    CBuildRequest* request = FindRequest(dungeon, requestId);
    // A missing order also gives 0, so the result alone does not tell it from an order whose time
    // has run out.
    return request ? request->UpdateBuildTime() : 0.0f;
}

int32_t CBuildOrderCalls::GetRoomTypeByRequestId(int8_t dungeon, int32_t requestId) const
{
    const CBuildRequest* request = FindRequest(dungeon, requestId);
    return request ? request->GetRoomType() : 0;
}

int32_t CBuildOrderCalls::GetRequestStartCell(uint16_t worker, int32_t requestId) const
{
    const CBuildRequest* request = FindWorkerRequest(worker, requestId);
    // Cell 0 is a valid index too, so 0 does not prove that the order is missing.
    return request ? request->GetStartCellIndex() : 0;
}

int32_t CBuildOrderCalls::GetRequestEndCell(uint16_t worker, int32_t requestId) const
{
    const CBuildRequest* request = FindWorkerRequest(worker, requestId);
    return request ? request->GetEndCellIndex() : 0;
}

void CBuildOrderCalls::SetRequestTempUnavailable(int8_t dungeon, int32_t requestId, bool unavailable)
{
    if (CBuildRequest* request = FindRequest(dungeon, requestId))
        request->SetTempUnavailable(unavailable);
}

void CBuildOrderCalls::SetAllTempUnavailable(int8_t dungeon, bool unavailable)
{
    if (dungeon < 1 || dungeon > m_session.GetPlayerCount())
        return;
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(&m_session, dungeon);
    if (!orders)
        return;
    // As in UnregisterWorker, a copy is walked, so the orders may react without disturbing the
    // loop.
    const Common::TArray<CBuildRequest*> requests = orders->GetRequests();
    for (CBuildRequest* request : requests)
        if (request)
            request->SetTempUnavailable(unavailable);
}

void CBuildOrderCalls::SetRequestWaitBomb(int8_t dungeon, int32_t requestId)
{
    if (CBuildRequest* request = FindRequest(dungeon, requestId))
        request->SetWaitingForBomb(true);
}

// Searches the list from the front and returns the first match, skipping null entries. The dungeon
// keeps ownership, so the pointer must not be used once the order is removed.
CBuildRequest* CBuildOrderCalls::FindRequest(int8_t dungeon, int32_t requestId) const
{
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(&m_session, dungeon);
    if (!orders)
        return nullptr;
    for (CBuildRequest* request : orders->GetRequests())
        if (request && request->GetRequestId() == requestId)
            return request;
    return nullptr;
}

// The dungeon comes from the character, not from the caller, so a worker reaches only the orders
// of the dungeon it belongs to now.
CBuildRequest* CBuildOrderCalls::FindWorkerRequest(uint16_t worker, int32_t requestId) const
{
    const CActorCharacter* character = m_session.GetCharacterById(worker);
    return character ? FindRequest(character->GetDungeon(), requestId) : nullptr;
}
} // namespace Gnar
