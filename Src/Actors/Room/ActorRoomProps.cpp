// The props of a room: the props on its interest points (their animations, destruction and
// sounds), the four groups of gameplay props that units use or that show the dungeon's stock,
// the FX nodes, and the timed moves of gameplay props. The moves and the stock are lockstep
// state; the render objects follow in the frame.
#include <algorithm>
#include <cstdio>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// The treasure pile's lowest and highest height.
constexpr float kPileBottom = -100.0f;
constexpr float kPileTop = 50.0f;
// Equals kPileTop minus kPileBottom (50 - -100 = 150), so a full treasury lands exactly on the
// top. Change the three together.
constexpr float kPileRange = 150.0f;
// The stock groups of a storehouse, shown in this order.
constexpr int kStorehouseGroups = 3;

// The render object of a node when the node is a tile. A null node or another kind of node gives
// null, because dynamic_cast passes null through, so callers hand over GetGameplayPropNode's
// result unchecked.
Gfx::CObject* ObjectOf(const CLevelNode* node)
{
    const auto* tile = dynamic_cast<const CLevelNodeTile*>(node);
    return tile ? tile->GetObject() : nullptr;
}
} // namespace

// Interest points.

int32_t CActorRoom::GetInterestCell(int32_t kind, int32_t i) const
{
    const InterestPointLink* link = GetInterest(kind, i);
    return link ? link->m_iCell : 0;
}

int32_t CActorRoom::GetInterestTargetCell(int32_t kind, int32_t i) const
{
    const InterestPointLink* link = GetInterest(kind, i);
    // The target cell is the link's effect cell, not the cell the point itself stands on.
    return link ? link->m_iEffectCell : 0;
}

void CActorRoom::AddDestroyedInterest(int32_t i)
{
    // Tested here because the flag below is set before the link is looked up.
    if (i < 0 || i >= GetInterestCount(InterestDeactivation))
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    SetDestroyed(i, true);
    const InterestPointLink* link = GetInterest(InterestDeactivation, i);
    // A point without a prop still counts as destroyed; only the effect is skipped.
    if (link && link->m_pPropAnim)
        ShowPropEffect(*link->m_pPropAnim, false);
}

// The link keeps ownership of the animation, so the pointer must not be deleted or held longer
// than the room's node.
CPropAnim* CActorRoom::GetPropAnim(int32_t kind, int32_t i) const
{
    const InterestPointLink* link = GetInterest(kind, i);
    return link ? link->m_pPropAnim.get() : nullptr;
}

float CActorRoom::GetPropAnimDuration(const CPropAnim& anim, uint32_t id)
{
    // From the clip of the object's set: alike on every peer however far it has loaded.
    const Gfx::CObject* object = anim.GetObject();
    // An object without a motion actor counts as 0 seconds, which PlayPropAnimTime then turns into
    // a speed of 0.
    return object && object->GetMotionActor() ? object->GetClipDuration(id) : 0.0f;
}

float CActorRoom::PlayPropAnim(int32_t kind, int32_t i, const char* name, int16_t flags, float speed,
                               bool restart)
{
    CPropAnim* anim = GetPropAnim(kind, i);
    if (!anim)
        return 0.0f;
    // A null name is hashed as an empty one. The seed must stay the same here, in PlayPropAnimTime
    // and in IsPropAnim, or the id played would no longer match the id asked for.
    const uint32_t id = Common::Crc32String(name ? name : "", 0xFFFFFFFFu);
    if (!anim->Play(id, flags, speed, 0.0f, restart))
        return 0.0f;
    return GetPropAnimDuration(*anim, id);
}

bool CActorRoom::PlayPropAnimTime(int32_t kind, int32_t i, const char* name, bool hold, float time)
{
    CPropAnim* anim = GetPropAnim(kind, i);
    // A time of 0 has no speed.
    if (!anim || time == 0.0f)
        return false;
    const uint32_t id = Common::Crc32String(name ? name : "", 0xFFFFFFFFu);
    // Speed is clip length over wanted time: a 2 second clip asked to last 4 seconds plays at 0.5,
    // and at -0.5, backwards, for -4. The loop flag is not passed, and restart is false.
    return anim->Play(id, hold ? kPropHold : 0, GetPropAnimDuration(*anim, id) / time, 0.0f, false);
}

const char* CActorRoom::GetDestructionAnim(int32_t kind, int32_t i) const
{
    const InterestPointLink* link = GetInterest(kind, i);
    return link ? link->m_szDestructionAnim : nullptr;
}

bool CActorRoom::IsPropAnim(int32_t kind, int32_t i, const char* name) const
{
    const CPropAnim* anim = GetPropAnim(kind, i);
    return anim && anim->GetCurrent().m_uAnimationId == Common::Crc32String(name ? name : "", 0xFFFFFFFFu);
}

void CActorRoom::PlayPropDestructSound(int32_t kind, int32_t i, int32_t dungeonSound)
{
    const InterestPointLink* link = GetInterest(kind, i);
    // A missing link ends up as a null object too, so the single test below also covers the link
    // read after it.
    const Gfx::CObject* object = link && link->m_pPropAnim ? link->m_pPropAnim->GetObject() : nullptr;
    if (!object)
        return;
    // Not looped, full volume, no fade, heard from 250 to 2500, priority 2.
    m_session.GetHost().PlayCharacterSound(link->m_szDestructionSound, dungeonSound,
                                           object->GetLink().GetPosition());
}

// Gameplay props.

void CActorRoom::CollectGameplayProps()
{
    for (int g = 0; g < kGameplayPropGroups; ++g)
    {
        // Cleared before the node test, so a room without a level node ends with empty groups and
        // no pointers from an earlier collection.
        m_gameplayProps[g].Clear();
        if (!m_pLevelNode)
            continue;
        char name[16];
        // Groups count from 0 in code and from 1 in the prefab: group 0 is "prop_gameplay1", group
        // 3 "prop_gameplay4". The buffer holds the 13 letters, up to two digits and the end mark.
        std::snprintf(name, sizeof(name), "prop_gameplay%d", g + 1);
        m_pLevelNode->CollectTilesUnder(m_gameplayProps[g], name);
    }
    m_fxNodes.Clear();
    if (m_pLevelNode)
        m_pLevelNode->CollectNodesUnder(m_fxNodes, "FX");
}

// The one range check for the calls that name a gameplay prop by group and item. They rely on null
// meaning that the message was shown and nothing is to be done.
CLevelNode* CActorRoom::GetGameplayPropNode(int32_t g, int32_t k) const
{
    if (g < 0 || g >= kGameplayPropGroups)
    {
        Common::ShowAssert("Prop Index out of range");
        return nullptr;
    }
    const Common::TSlotList<CLevelNode*>& group = m_gameplayProps[g];
    if (k < 0 || k >= group.Count())
    {
        Common::ShowAssert("item Index out of range");
        (void)group.GetAt(k); // the slot list's own message
        return nullptr;
    }
    return group.GetAt(k);
}

void CActorRoom::SetAllGameplayPropsVisible(bool visible)
{
    for (const Common::TSlotList<CLevelNode*>& group : m_gameplayProps)
        for (int k = 0; k < group.Count(); ++k)
            group.GetAt(k)->SetVisible(visible);
}

void CActorRoom::SetGameplayPropVisible(int32_t g, int32_t k, bool visible)
{
    if (CLevelNode* node = GetGameplayPropNode(g, k))
        node->SetVisible(visible);
}

void CActorRoom::SetGameplayPropPosition(int32_t g, int32_t k, const Common::Vector3& position)
{
    CLevelNode* node = GetGameplayPropNode(g, k);
    if (!node)
        return;
    if (Gfx::CObject* object = ObjectOf(node))
        object->GetLink().SetPosition({});
    node->SetPosition(position);
}

Common::Vector3 CActorRoom::GetGameplayPropPosition(int32_t g, int32_t k) const
{
    // Reads the node alone, so an offset on the render object does not show in the result.
    const CLevelNode* node = GetGameplayPropNode(g, k);
    return node ? node->GetPosition() : Common::Vector3{};
}

void CActorRoom::SetGameplayPropOrientation(int32_t g, int32_t k, const Common::Quaternion& rotation)
{
    CLevelNode* node = GetGameplayPropNode(g, k);
    if (!node)
        return;
    if (Gfx::CObject* object = ObjectOf(node))
        object->GetLink().SetRotation(Common::Quaternion::Identity());
    node->SetRotation(rotation);
}

Common::Quaternion CActorRoom::GetGameplayPropOrientation(int32_t g, int32_t k) const
{
    const CLevelNode* node = GetGameplayPropNode(g, k);
    return node ? node->GetRotation() : Common::Quaternion::Identity();
}

Gfx::CObject* CActorRoom::GetGameplayProp(int32_t g, int32_t k) const
{
    return ObjectOf(GetGameplayPropNode(g, k));
}

// Moves.

void CActorRoom::MoveGameplayProp(int32_t g, int32_t k, int32_t targetCell, float height, float speed)
{
    const CLevelNode* node = GetGameplayPropNode(g, k);
    const CActorDungeon* owner = GetDungeonActor();
    const CNavMap* grid = owner ? owner->GetGrid() : nullptr;
    // Stays null without the prop, the dungeon or its grid, or when the grid gives no cell, so one
    // test ends the call before a move is allocated.
    const CNavCell* cell = node && grid ? grid->GetCell(targetCell) : nullptr;
    if (!cell)
        return;
    Common::FixedVector3 target = grid->GetCellPosition(*cell);
    // The height replaces the cell's own z and is not added to it. It goes through the same
    // fixed-point conversion as the start position.
    target.z = Common::FixedVector3::FromVector3({0.0f, 0.0f, height}).z;
    auto* move = new PropMove();
    // The move starts from the node's position and keeps group and item, by which RebindPropMoves
    // finds the prop again.
    move->Start(speed, g, k, Common::FixedVector3::FromVector3(node->GetPosition()), target, false,
                ObjectOf(node));
    // The room owns the move from here until StepPropMoves, StopGameplayPropMove or
    // DeletePropMoves deletes it.
    m_aPropMoves.Add(move);
}

void CActorRoom::StopGameplayPropMove(int32_t g, int32_t k)
{
    // Moves are matched by render object, not by group and item, so a prop without one has nothing
    // to match.
    const Gfx::CObject* object = GetGameplayProp(g, k);
    if (!object)
        return;
    // The last move takes a removed one's place and is looked at next.
    for (int32_t i = 0; i < m_aPropMoves.Count();)
    {
        if (m_aPropMoves[i]->GetObject() != object)
        {
            ++i;
            continue;
        }
        delete m_aPropMoves[i];
        m_aPropMoves.RemoveSwap(i);
    }
}

void CActorRoom::StepPropMoves(float stepMs)
{
    for (int32_t i = 0; i < m_aPropMoves.Count();)
    {
        // Step returns true once the move is over. The index then stays put, so the move swapped
        // into the gap still gets its own step in this pass.
        if (!m_aPropMoves[i]->Step(stepMs))
        {
            ++i;
            continue;
        }
        delete m_aPropMoves[i];
        m_aPropMoves.RemoveSwap(i);
    }
}

void CActorRoom::UpdatePropMoves(float frameMs)
{
    for (PropMove* move : m_aPropMoves)
        move->Update(frameMs);
}

void CActorRoom::DeletePropMoves()
{
    for (PropMove* move : m_aPropMoves)
        delete move;
    // The array holds plain pointers, so it must be emptied after the deletes.
    m_aPropMoves.RemoveAll();
}

bool CActorRoom::RebindPropMoves()
{
    for (PropMove* move : m_aPropMoves)
    {
        const int32_t g = move ? move->GetGroup() : -1;
        const int32_t k = move ? move->GetItem() : -1;
        // A null move arrives here as -1, -1 and fails as well. The gameplay props must be
        // collected before this runs, or each index is out of range. Moves before the failing one
        // stay rebound.
        if (g < 0 || g >= kGameplayPropGroups || k < 0 || k >= m_gameplayProps[g].Count())
            return false;
        move->Rebind(ObjectOf(m_gameplayProps[g].GetAt(k)));
    }
    return true;
}

// Stock.

void CActorRoom::UpdateStockProps()
{
    m_session.Trace("Room::UpdateStockProps", m_uId);
    // Player dungeons are numbered from 1 to the player count; a room of another dungeon leaves
    // its props untouched.
    if (m_iDungeon < 1 || m_iDungeon > m_session.GetPlayerCount())
        return;
    if (m_iType == RoomTreasure)
        ShowTreasure();
    else if (m_iType == RoomStorehouse)
        ShowStorehouse();
}

uint32_t CActorRoom::GetStockSpace(const CActorPlayerDungeon& dungeon, int32_t perRoom) const
{
    Common::TArray<CActorRoom*> rooms;
    // Counts by this room's current type, so a type given through SetRoomType decides which rooms
    // share the stock. Three rooms of 500 make 1500.
    dungeon.GetRoomsOfType(m_iType, rooms);
    // Unsigned, as the display has always counted it.
    return uint32_t(rooms.Count()) * uint32_t(perRoom);
}

void CActorRoom::ShowTreasure()
{
    const CActorPlayerDungeon* dungeon = m_session.GetPlayerDungeon(m_iDungeon);
    const CDataSheet_Config* config = m_session.GetConfig();
    if (!dungeon || !config)
        return;
    const uint32_t divisor = GetStockSpace(*dungeon, config->TreasureSpace);
    // The whole dungeon's gold is set against the space of all its treasuries, so each treasury
    // shows the same height. With space 1000, 500 gold gives 500 * 150 / 1000 - 100 = -25, 1000
    // gives 50, and 1500 would give 125 but is held at 50. There is no lower limit.
    const int32_t gold = dungeon->GetEconomy().GetGold();
    // No treasury space: the pile stands at its top.
    const float z =
        divisor == 0 ? kPileTop : std::min(float(gold) * kPileRange / float(divisor) + kPileBottom, kPileTop);
    const Common::TSlotList<CLevelNode*>& pile = m_gameplayProps[0];
    for (int k = 0; k < pile.Count(); ++k)
    {
        CLevelNode* node = pile.GetAt(k);
        node->SetVisible(true);
        // Only z changes; x and y pass through fixed point and come back as values it can hold.
        const Common::Vector3 at = Common::FixedVector3::FromVector3(node->GetPosition()).ToVector3();
        node->SetPosition({at.x, at.y, z});
    }
}

void CActorRoom::ShowStorehouse()
{
    const CActorPlayerDungeon* dungeon = m_session.GetPlayerDungeon(m_iDungeon);
    const CDataSheet_Config* config = m_session.GetConfig();
    if (!dungeon || !config)
        return;
    const uint32_t divisor = GetStockSpace(*dungeon, config->StorehouseSpace);
    // No storehouse space: the stock is left as it is.
    if (divisor == 0)
        return;
    uint32_t props = 0;
    for (int g = 0; g < kStorehouseGroups; ++g)
    {
        const Common::TSlotList<CLevelNode*>& group = m_gameplayProps[g];
        // Props are counted over the three groups while being hidden, so the share below is taken
        // of the full number and a shrinking stock leaves none showing from before.
        props += uint32_t(group.Count());
        for (int k = 0; k < group.Count(); ++k)
            group.GetAt(k)->SetVisible(false);
    }
    const uint32_t goods = uint32_t(dungeon->GetEconomy().GetStoredGoods());
    // Multiplied before dividing, since whole-number division the other way round would give 0
    // until the stores are full. 30 props with 250 goods in a space of 1000 show 7500 / 1000 = 7;
    // the remainder is dropped, so a very small stock may show nothing.
    uint32_t shown = props * goods / divisor;
    for (int g = 0; g < kStorehouseGroups && shown > 0; ++g)
    {
        const Common::TSlotList<CLevelNode*>& group = m_gameplayProps[g];
        // The count carries over from group to group: 7 shown with groups of 5 and 10 fills the
        // first and shows 2 of the second. Goods beyond the space give more than there are props,
        // and the group bounds end the loop.
        for (int k = 0; k < group.Count() && shown > 0; ++k, --shown)
            group.GetAt(k)->SetVisible(true);
    }
}
} // namespace Gnar
