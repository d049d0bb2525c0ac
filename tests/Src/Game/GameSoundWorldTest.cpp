// What sound learns of the running game: the graphics world's displayed octrees (all of them
// without a world), the game actor's waiting flag, and no game world while no game runs.
#include <gtest/gtest.h>

#include <memory>

#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSoundWorld.h"
#include "Src/Gfx/World.h"

using namespace Gnar;

TEST(GameSoundWorldTest, DisplayedOctreesAreTheGraphicsWorlds)
{
    CGame game;
    CGameSoundWorld link(game);
    EXPECT_TRUE(link.IsOctreeDisplayed(0));
    EXPECT_TRUE(link.IsOctreeDisplayed(7)) << "without a world nothing is muted";

    auto world = std::make_unique<Gfx::CWorld>();
    Gfx::CWorld* shown = world.get();
    shown->Init();
    game.SetWorld(std::move(world));
    EXPECT_TRUE(link.IsOctreeDisplayed(0));
    EXPECT_FALSE(link.IsOctreeDisplayed(7));
    shown->AddOctreeToSet(7);
    EXPECT_TRUE(link.IsOctreeDisplayed(7));
    shown->PushOctreeSet(9);
    EXPECT_FALSE(link.IsOctreeDisplayed(7)) << "the unit viewer's set hides the dungeon's sounds";
}

TEST(GameSoundWorldTest, WaitingFollowsTheGameActorAndNoGameMeansNoGameWorld)
{
    CGame game;
    CGameSoundWorld link(game);
    EXPECT_FALSE(link.IsWaitingForPeers());
    auto actor = std::make_unique<CActorGame>();
    CActorGame* gameActor = actor.get();
    game.SetGameActor(std::move(actor));
    EXPECT_FALSE(link.IsWaitingForPeers());
    gameActor->SetWaiting(true);
    EXPECT_TRUE(link.IsWaitingForPeers());

    ASSERT_EQ(gameActor->GetSession(), nullptr);
    EXPECT_FALSE(link.HasGameWorld());
    EXPECT_EQ(link.GetLocalPlayerIndex(), 255);
    EXPECT_EQ(link.GetDungeonOctree(0), -1);
    EXPECT_EQ(link.GetPlayerCount(), 0);
    EXPECT_FALSE(link.IsNoCentralReverb());
    EXPECT_FALSE(link.IsCutSceneActive());
    link.SetCurrentMusic(5, false); // remembered nowhere, and harmless
}
