// The sample scenario drawn as the program draws it: a lone host over UDP on 127.0.0.1 with the
// game's renderer on OpenGL in a real window (Xvfb in CI) starts "SmallDungeon.scenario" by its
// start command on the sample levels. With the camera actor above the west dungeon, once the
// render object of every prop it shows has loaded, the window read back from the X server shows each prop's
// box in the colour of its model's source where the main camera projects it from the level's placement, the
// units and what they carry where their links stand, the clear colour elsewhere (the ground is not drawn).
// The game shows the local dungeon's octree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/BoxPicture.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeTile.h"
#include "Support/DeviceRefusals.h"
#include "Support/LogCapture.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/RenderThread.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";

// The player dungeon that stands on the west level.
CActorDungeon* WestDungeon(const CActorSession& session)
{
    for (int i = 0; i < 8; ++i)
    {
        CActorDungeon* dungeon = session.GetDungeon(i);
        if (dungeon && dungeon->GetLevelNode() &&
            std::string(dungeon->GetLevelNode()->GetFileName()) == "levels/dungeon_west.xml")
            return dungeon;
    }
    return nullptr;
}

// "crate" for a tile of "models/props/crate.mdl".
std::string ModelName(const CLevelNodeTile& tile)
{
    const std::string path = tile.GetObject()->GetDesc().m_szModelFile;
    const size_t slash = path.rfind('/');
    return path.substr(slash + 1, path.size() - slash - 1 - std::string(".mdl").size());
}

// The props of the dungeon's level that its octree draws: plain tiles of a prop model with a
// source, not animated, filed in the world.
std::vector<const CLevelNodeTile*> DrawnProps(const CActorDungeon& dungeon)
{
    std::vector<const CLevelNodeTile*> props;
    std::vector<const CLevelNode*> open{dungeon.GetLevelNode()};
    while (!open.empty())
    {
        const CLevelNode* node = open.back();
        open.pop_back();
        // A room the game builds (the watch's gateway) is not the level's: its props are shown
        // objects, expected where wholly on screen.
        const auto* group = dynamic_cast<const CLevelNodeGroup*>(node);
        if (group && node->GetType() != CLevelNodeRoom::kType)
            for (int i = 0; i < group->GetChildren().Count(); ++i)
                open.push_back(group->GetChildren()[i]);
        // Plain props only: doors and lakes build on the tile but show by their own rules.
        const auto* tile =
            node->GetType() == CLevelNodeTile::kType ? dynamic_cast<const CLevelNodeTile*>(node) : nullptr;
        const Gfx::CObject* object = tile ? tile->GetObject() : nullptr;
        if (!object || !object->IsInWorld() || object->GetMotionActor())
            continue;
        const std::string model = object->GetDesc().m_szModelFile;
        const std::string source =
            std::string(VORLUND_SOURCE_DIR "/data/models/props/") + ModelName(*tile) + ".zeflink";
        if (model.rfind("models/props/", 0) == 0 && std::filesystem::exists(source))
            props.push_back(tile);
    }
    return props;
}

// The shown render objects that no level prop of the list owns: filed in a displayed octree,
// with a model, visible.
std::vector<const Gfx::CObject*> OtherShownObjects(const Gfx::CWorld& world,
                                                   const std::vector<const CLevelNodeTile*>& props)
{
    std::vector<const Gfx::CObject*> others;
    for (const Gfx::CObject* object : Gfx::GetWorldObjects())
    {
        const bool prop =
            std::any_of(props.begin(), props.end(),
                        [&](const CLevelNodeTile* tile) { return tile->GetObject() == object; });
        if (!prop && world.IsOctreeDisplayed(object->GetOctreeIndex()) &&
            object->GetDesc().m_szModelFile[0] && !object->GetLink().IsHidden() && object->AreNodesVisible())
            others.push_back(object);
    }
    return others;
}

// Whether every corner of the outline was projected: a unit at the picture's edge is compared
// where it shows; a corner far outside the camera's view projects to the picture's origin.
bool IsProjected(const GfxTest::SOutline& outline)
{
    return outline.hull.size() >= 3 &&
           std::none_of(outline.hull.begin(), outline.hull.end(),
                        [](GfxTest::SPoint p) { return p.x == 0.0f && p.y == 0.0f; });
}

// A unit partly behind the camera's view: the corners that projected, stretched to the picture's
// edges they come near, are left uncompared (where the rest of it shows is not known).
GfxTest::SOutline IgnoredPart(const GfxTest::SOutline& outline, float width, float height)
{
    float left = width, top = height, right = 0.0f, bottom = 0.0f;
    for (const GfxTest::SPoint p : outline.hull)
    {
        if (p.x == 0.0f && p.y == 0.0f)
            continue;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const float reachX = width * 0.1f, reachY = height * 0.1f;
    left = left < reachX ? -1.0f : left - reachX;
    top = top < reachY ? -1.0f : top - reachY;
    right = right > width - reachX ? width + 1.0f : right + reachX;
    bottom = bottom > height - reachY ? height + 1.0f : bottom + reachY;
    GfxTest::SOutline part{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, 0};
    part.ignored = true;
    return part;
}

class ScenarioPictureTest : public CSampleGameFixture
{
protected:
    ScenarioPictureTest() : CSampleGameFixture(ELevels::Sample) {}
};

TEST_F(ScenarioPictureTest, ThePropsOfTheWestDungeonShowWhereTheCameraProjectsThem)
{
    if (!CPeerRenderer::IsAvailable())
        GTEST_SKIP() << GlTest::kNoDisplay;
    const Common::CLogCapture log;
    CGameMesh mesh(m_manager, 1, ESession::ZorNet);
    CGamePeer& host = mesh.Host();
    host.m_kHost.m_bOnGameLevel = true;
    host.m_kHost.m_bGiveWalkers = false;
    ASSERT_TRUE(host.UseDevice(EDevice::OpenGL));
    ASSERT_EQ(host.m_pRenderer->GetBackend(), "opengl");
    // As the program starts its game actor: with the camera actor; the peer's profile again.
    ASSERT_TRUE(host.m_kActor.Init());
    host.m_kActor.SetProfile(std::make_unique<CProfile>(&m_manager));
    host.m_kActor.ResetPlayerSetups();
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    // Above the west dungeon, looking north over its props.
    CActorCamera& camera = *host.m_kActor.GetCamera();
    camera.m_eye = {-7550.0f, 850.0f, 1100.0f};
    camera.m_target = {-7550.0f, 1600.0f, 0.0f};
    CActorDungeon* west = WestDungeon(*host.m_kActor.GetSession());
    ASSERT_NE(west, nullptr);
    const std::vector<const CLevelNodeTile*> props = DrawnProps(*west);
    ASSERT_FALSE(props.empty());
    // The lone host plays the west dungeon, whose octree its controller shows.
    const CActorSession& session = *host.m_kActor.GetSession();
    ASSERT_EQ(session.GetDungeon(session.GetLocalDungeonIndex()), west);
    const Gfx::CWorld& world = *host.m_pRenderer->GetWorld();
    ASSERT_TRUE(world.IsOctreeDisplayed(west->GetOctreeIndex()));
    for (const CLevelNodeTile* tile : props)
        ASSERT_EQ(tile->GetObject()->GetOctreeIndex(), west->GetOctreeIndex());
    // Frames until every render object of the game has loaded: a model without its file would
    // keep its object loading.
    const auto loaded = [&]
    {
        return Gfx::CountLoadingObjects() == 0 &&
               std::all_of(props.begin(), props.end(),
                           [](const auto* tile) { return tile->GetObject()->IsLoaded(); });
    };
    ASSERT_TRUE(mesh.RunUntil(loaded, 600)) << Gfx::CountLoadingObjects() << " render objects still loading";
    // The game holds still as its pause holds it: what the world shows stays where it is read.
    host.m_kHost.SetSpeedFactor(CGame::SPEED_PAUSE, 0.0f);
    mesh.Frame(20.0f);
    std::vector<GfxTest::SOutline> outlines;
    Gfx::CCamera& view = *CGame::GetInstance().GetMainCamera();
    view.Follow(camera);
    for (const CLevelNodeTile* tile : props)
        outlines.push_back(GfxTest::Project(
            view, GfxTest::ReadPropBox(ModelName(*tile),
                                       {tile->GetPosition(), tile->GetRotation(), tile->GetScale()})));
    for (const GfxTest::SOutline& outline : outlines)
        ASSERT_TRUE(GfxTest::IsWhollyInView(outline, CPeerRenderer::kWidth, CPeerRenderer::kHeight));
    // The game's own objects in the shown octrees that the camera sees (the sample start's trap,
    // the units, the bag a worker carries, the watch's sword) show their boxes where their links
    // stand as each picture is taken (what units carry follows their bones), also where they
    // cross the picture's edge; the gateway the watch builds stands behind the camera.
    const auto withShownObjects = [&](std::vector<GfxTest::SOutline> all)
    {
        for (const Gfx::CObject* object : OtherShownObjects(world, props))
        {
            const ZorRenderer::Link& link = object->GetLink();
            const std::optional<GfxTest::SBox> box =
                GfxTest::ReadModelBox(object->GetDesc().m_szModelFile,
                                      {link.GetPosition().ToVector3(), link.GetRotation(), link.GetScale()});
            const GfxTest::SOutline outline = box ? GfxTest::Project(view, *box) : GfxTest::SOutline{};
            if (IsProjected(outline))
                all.push_back(outline);
            else if (outline.hull.size() >= 3)
                all.push_back(
                    IgnoredPart(outline, float(CPeerRenderer::kWidth), float(CPeerRenderer::kHeight)));
        }
        return all;
    };
    std::string mismatch = "nothing captured";
    size_t boxPixels = 0;
    void* window = host.m_pRenderer->GetRenderer().GetRenderThread()->GetWindow().GetHandle();
    // The window maps and the effects compile asynchronously: frames until it shows the boxes.
    for (int i = 0; i < 200 && !mismatch.empty(); ++i)
    {
        mesh.Frame(20.0f);
        // The next frame's begin presents this one.
        mesh.Frame(20.0f);
        std::vector<uint32_t> pixels;
        if (TestSupport::CaptureWindow(window, pixels, CPeerRenderer::kWidth, CPeerRenderer::kHeight))
            mismatch = GfxTest::Mismatch(withShownObjects(outlines), pixels, CPeerRenderer::kWidth,
                                         CPeerRenderer::kHeight, boxPixels);
    }
    EXPECT_EQ(TestSupport::DeviceRefusals(log), "")
        << "every model of the sample data loads and the device makes all it is asked for";
    EXPECT_EQ(mismatch, "");
    // The boxes were compared over many pixels, not a few.
    EXPECT_GT(boxPixels, 1000u);
}
} // namespace
