// The device of a peer that draws: the game's renderer on OpenGL in a real window (an X display,
// Xvfb under the test suite), started as the program starts it, with the application's world
// and main camera. The peer's game world stands in that world; each of the peer's frames hands
// it the game time and renders it. Peers without a device run headless: they find no render
// thread at all.
#pragma once

#include <memory>
#include <string>

#include "Platform/Gpu/GpuSystem.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Camera.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Support/GlTestSupport.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/HeadlessScope.h"
#include "ZorRenderer/RendererDataProvider.h"

namespace GameTest
{
enum class EDevice
{
    None,
    OpenGL,
};

class CPeerRenderer
{
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // The window needs a display; without one nothing starts.
    static bool IsAvailable() { return GlTest::HasDisplay(); }

    CPeerRenderer() : m_kPreviousEffects(ZorRenderer::GetRendererDataProvider().GetDataFolder())
    {
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        m_bStarted = m_kRenderer.Init(kWidth, kHeight, false, false);
        if (!m_bStarted)
            return;
        Gnar::CGame& game = Gnar::CGame::GetInstance();
        game.SetWorld(std::make_unique<Gnar::Gfx::CWorld>());
        game.SetMainCamera(std::make_unique<Gnar::Gfx::CCamera>(&m_kRenderer));
        m_kRenderer.CreateRenderContexts();
    }
    ~CPeerRenderer()
    {
        if (m_bStarted)
        {
            Gnar::CGame& game = Gnar::CGame::GetInstance();
            if (Gnar::Gfx::CWorld* world = game.GetWorld())
                world->Release();
            game.SetWorld(nullptr);
            game.SetMainCamera(nullptr);
            m_kRenderer.Shutdown();
        }
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_kPreviousEffects.c_str());
    }
    CPeerRenderer(const CPeerRenderer&) = delete;
    CPeerRenderer& operator=(const CPeerRenderer&) = delete;

    bool IsStarted() const { return m_bStarted; }
    // The device's backend ("opengl"), empty when nothing started.
    std::string GetBackend()
    {
        ZorRenderer::Renderer* device = m_bStarted ? m_kRenderer.GetDevice() : nullptr;
        return device && device->GetGpuSystem() ? device->GetGpuSystem()->GetBackendName() : "";
    }
    Gnar::Gfx::CWorld* GetWorld() const
    {
        return m_bStarted ? Gnar::CGame::GetInstance().GetWorld() : nullptr;
    }
    Gnar::Gfx::CRenderer& GetRenderer() { return m_kRenderer; }
    int GetFrameCount() const { return m_iFrames; }

    // As the program's frame does around the game's: the world's time, the main camera at the
    // camera actor's eye and target, the loading objects stepped, then the frame rendered.
    void Frame(float ms, const Gnar::CActorCamera* camera)
    {
        if (!m_bStarted)
            return;
        m_fGameTime += ms * 0.001f;
        if (Gnar::Gfx::CWorld* world = GetWorld())
            world->SetTime(m_fGameTime);
        if (camera)
            Gnar::CGame::GetInstance().GetMainCamera()->Follow(*camera);
        Gnar::Gfx::UpdateLoadingObjects();
        m_kRenderer.Render(ms, ms);
        ++m_iFrames;
    }

private:
    std::string m_kPreviousEffects;
    Gnar::Gfx::CRenderer m_kRenderer;
    bool m_bStarted = false;
    float m_fGameTime = 0.0f;
    int m_iFrames = 0;
};
} // namespace GameTest
