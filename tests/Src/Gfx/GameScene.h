// The application's 3-D scene around a started game renderer, as the game sets it up: the world
// with its base octree displayed, the main camera and the render contexts; and its end, the
// renderer shut down last.
#pragma once

#include <memory>

#include "Src/Game/Game.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"

namespace GfxTest
{
inline void StartGameScene(Gnar::Gfx::CRenderer& renderer)
{
    auto world = std::make_unique<Gnar::Gfx::CWorld>();
    world->Init();
    Gnar::CGame::GetInstance().SetWorld(std::move(world));
    Gnar::CGame::GetInstance().SetMainCamera(std::make_unique<Gnar::Gfx::CCamera>(&renderer));
    renderer.CreateRenderContexts();
}

inline void EndGameScene(Gnar::Gfx::CRenderer& renderer)
{
    Gnar::CGame& game = Gnar::CGame::GetInstance();
    if (Gnar::Gfx::CWorld* world = game.GetWorld())
        world->Release();
    game.SetWorld(nullptr);
    game.SetMainCamera(nullptr);
    renderer.Shutdown();
}
} // namespace GfxTest
