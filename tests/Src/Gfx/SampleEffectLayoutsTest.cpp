// The sample scenario's effects carry their particle layouts: a lone host over UDP on 127.0.0.1
// with the game's renderer on the null device starts "SmallDungeon.scenario" on the sample levels;
// once every render object has loaded, a link visitor work on each effect's link finds, on the
// render thread, the layouts of its built file with the fields of its source, and the link counts
// as holding live particles.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Object.h"
#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/VisitorWorker.h"
#include "tools/zef/LinkSource.h"
#include "tools/zef/ParticleSource.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
using Payload = std::vector<uint8_t>;

// What the visits found, by effect.
struct SFound
{
    std::mutex mutex;
    std::vector<std::vector<Payload>> layouts;
    std::atomic<bool> done{false};
};

// Writes the payload of every layout it visits into its effect's entry; the marker (no effect)
// notes that the works queued before it have run.
class LayoutRecorder : public ZorRenderer::PropertyVisitor
{
public:
    LayoutRecorder(std::shared_ptr<SFound> found, int effect) : m_pFound(std::move(found)), m_iEffect(effect)
    {
    }

    void Prepare() override
    {
        if (m_iEffect < 0)
            m_pFound->done = true;
    }
    bool VisitParticleSystemLayout(ZorRenderer::ParticleSystemLayout& layout) override
    {
        if (m_iEffect < 0)
            return true;
        const Payload bytes = ZefTool::WriteParticlePayload(layout);
        const std::lock_guard<std::mutex> lock(m_pFound->mutex);
        m_pFound->layouts[size_t(m_iEffect)].push_back(bytes);
        return true;
    }

private:
    std::shared_ptr<SFound> m_pFound;
    int m_iEffect;
};

// "torch_flame" for "fx/torch_flame.fx".
std::string EffectName(const std::string& model)
{
    const std::string stem = model.substr(model.rfind('/') + 1);
    return stem.substr(0, stem.rfind('.'));
}

class SampleEffectLayoutsTest : public CSampleGameFixture
{
protected:
    SampleEffectLayoutsTest() : CSampleGameFixture(ELevels::Sample) {}
};
} // namespace

TEST_F(SampleEffectLayoutsTest, EachLoadedEffectCarriesTheLayoutsOfItsSource)
{
    // Without a display the game's renderer draws with the null device.
    const TestSupport::CEnvironmentGuard display("DISPLAY", nullptr);
    const TestSupport::CEnvironmentGuard wayland("WAYLAND_DISPLAY", nullptr);
    CGameMesh mesh(m_manager, 1, ESession::ZorNet);
    CGamePeer& host = mesh.Host();
    host.m_kHost.m_bOnGameLevel = true;
    host.m_kHost.m_bGiveWalkers = false;
    ASSERT_TRUE(host.UseDevice(EDevice::OpenGL));
    ASSERT_EQ(host.m_pRenderer->GetBackend(), "null");
    ASSERT_TRUE(host.m_kActor.Init());
    host.m_kActor.SetProfile(std::make_unique<CProfile>(&m_manager));
    host.m_kActor.ResetPlayerSetups();
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, "SmallDungeon.scenario"));
    ASSERT_TRUE(mesh.RunUntil([] { return Gfx::CountLoadingObjects() == 0; }, 600))
        << Gfx::CountLoadingObjects() << " render objects still loading";

    std::vector<Gfx::CObject*> effects;
    for (Gfx::CObject* object : Gfx::GetWorldObjects())
        if (std::string(object->GetDesc().m_szModelFile).rfind("fx/", 0) == 0 && object->IsLoaded())
            effects.push_back(object);
    ASSERT_FALSE(effects.empty()) << "the sample scenario shows effects";
    auto found = std::make_shared<SFound>();
    found->layouts.resize(effects.size());
    ZorRenderer::RenderThread& thread = *host.m_pRenderer->GetRenderer().GetRenderThread();
    for (size_t i = 0; i < effects.size(); ++i)
        thread.AddVisitorLinkWork(&effects[i]->GetLink(), LayoutRecorder(found, int(i)));
    thread.AddVisitorLinkWork(&effects.back()->GetLink(), LayoutRecorder(found, -1));
    ASSERT_TRUE(mesh.RunUntil([&] { return found->done.load(); }, 100));

    const std::lock_guard<std::mutex> lock(found->mutex);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const std::string name = EffectName(effects[i]->GetDesc().m_szModelFile);
        SCOPED_TRACE(name);
        ZefTool::LinkSource source;
        std::string error;
        ASSERT_TRUE(ZefTool::ParseLinkSource(
            TestSupport::ReadFile(std::string(VORLUND_SOURCE_DIR) + "/data/fx/" + name + ".zeflink"), source,
            error))
            << error;
        std::vector<Payload> expected;
        for (const ZefTool::SourceNode& node : source.nodes)
            if (node.particles)
                expected.push_back(node.particlePayload);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(found->layouts[i], expected);
        EXPECT_TRUE(effects[i]->GetLink().HasLiveParticles());
    }
}
