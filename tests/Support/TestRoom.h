// A room for a test world: from the level's registered prefab of the sheet when there is one
// and no interest points are given; otherwise a room node named after the sheet, placed at the
// position and hung under the dungeon's level node (the room then owns it), with the interest
// points given as (kind, cell) links. The room is of the kind given (its sheet's for 0).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"

namespace TestSupport
{
using SInterest = std::pair<int32_t, int32_t>;

inline Gnar::CActorRoom* MakeTestRoom(Gnar::CActorSession& world, int8_t dungeon, const char* sheet,
                                      int32_t type, const Common::Vector3& position = {},
                                      std::initializer_list<SInterest> interests = {},
                                      const Common::Quaternion& rotation = {0.0f, 0.0f, 0.0f, 1.0f})
{
    Gnar::CActorDungeon* owner = world.GetDungeon(dungeon);
    Gnar::CLevelNodeDungeon* root = owner ? owner->GetLevelNode() : nullptr;
    EXPECT_NE(root, nullptr) << "dungeon " << int(dungeon) << " has no level node to hang a room under";
    if (!root)
        return nullptr;
    const Gnar::CLevel* level = world.GetLevel();
    if (interests.size() == 0 && level && level->FindRoomIndex(sheet) >= 0)
    {
        auto* room = new Gnar::CActorRoom(world, dungeon, sheet, rotation, position);
        if (type != 0)
            room->SetRoomType(type);
        return room;
    }
    auto* node = new Gnar::CLevelNodeRoom(sheet, Gnar::CLevelNodeRoom::kType);
    node->SetRotation(rotation);
    node->SetPosition(position);
    for (const auto& [kind, cell] : interests)
    {
        Gnar::InterestPointLink link;
        link.m_iInterest = kind;
        link.m_iCell = cell;
        node->GetInterestLinks().Add(link);
    }
    node->SetParent(root);
    root->AddChild(node);
    auto* room = new Gnar::CActorRoom(world, *node, dungeon);
    if (type != 0)
        room->SetRoomType(type);
    return room;
}

// The same at a fixed-point position (a grid's cell position).
inline Gnar::CActorRoom* MakeTestRoomAt(Gnar::CActorSession& world, int8_t dungeon, const char* sheet,
                                        int32_t type, const Common::FixedVector3& position,
                                        std::initializer_list<SInterest> interests = {})
{
    return MakeTestRoom(world, dungeon, sheet, type, position.ToVector3(), interests);
}
} // namespace TestSupport
