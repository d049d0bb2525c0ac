// The animated tiles of the zones on the sample levels: the central zone and the crypt's
// cut-scene zone each get a player for their torch, with its idle variants; the crypt's plays on
// the real frame time while the world's time stands still.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeTile.h"
#include "ZorRenderer/MotionActor.h"

using namespace Gnar;

namespace
{
class AnimatedTilesTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void TearDown() override { m_pSession->Clear(); }
};

// The level's tile of that name, among the level node's own children.
const CLevelNodeTile* TileNamed(const CActorDungeon& dungeon, const char* name)
{
    for (const CLevelNode* child : dungeon.GetLevelNode()->GetChildren())
        if (const auto* tile = dynamic_cast<const CLevelNodeTile*>(child);
            tile && std::string(tile->GetName()) == name)
            return tile;
    return nullptr;
}

TEST_F(AnimatedTilesTest, EachZoneGetsAPlayerForItsAnimatedTileAndTheCryptsRunsOnRealTime)
{
    InitWorld();
    const CActorCentralZone& central = *World().GetCentralZone();
    ASSERT_EQ(central.GetAnimatedTiles().Count(), 1)
        << "the torch; the pillars and banners have no animation";
    const CPropAnim& torch = *central.GetAnimatedTiles()[0];
    const CLevelNodeTile* tile = TileNamed(central, "torch_flag");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(torch.GetObject(), tile->GetObject());
    EXPECT_EQ(torch.GetIdleAnimationCount(), 2) << "idle_flicker and idle_sway";
    ASSERT_NE(torch.GetObject()->GetMotionActor(), nullptr);
    EXPECT_FALSE(torch.GetObject()->GetMotionActor()->IsRealTimeFallback());

    ASSERT_GE(World().StartCutSceneZone("Crypt.dungeon", "CryptScene"), 0);
    CActorCutSceneZone& zone = *World().GetActiveCutSceneZone();
    ASSERT_EQ(zone.GetAnimatedTiles().Count(), 1);
    const CPropAnim& crypt = *zone.GetAnimatedTiles()[0];
    EXPECT_EQ(crypt.GetObject(), TileNamed(zone, "torch_chest")->GetObject());
    EXPECT_TRUE(crypt.GetObject()->GetMotionActor()->IsRealTimeFallback());
    const float frame = 16.0f;
    World().Update(&frame);

    zone.EndCutScene();
    World().Step(50.0f);
    EXPECT_EQ(zone.GetAnimatedTiles().Count(), 1) << "the level stays, and its tiles";
    zone.DeleteRooms();
    EXPECT_EQ(zone.GetAnimatedTiles().Count(), 0);
}
} // namespace
