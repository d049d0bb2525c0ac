// Light level nodes: the point light's colour read and written in its odd order, its light
// made once per octree, the shadow list that takes lights of a dungeon's own file but not of a
// room file, directions that turn with the node; and the global light that lights the ground
// of its dungeon.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/World.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeFactory.h"
#include "Src/Level/LevelNodeLight.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "Support/TestLevelServices.h"
#include "Support/XmlElement.h"

using namespace Gnar;
using TestSupport::OwnChildNames;
using TestSupport::ParseElement;

namespace
{
// Builds the text of a light node. Kind 0 is a point light and kind 1 a shadow light; extra is
// placed inside the node after the radius, so a test can add the elements it is about.
std::string PointLight(const std::string& name, int kind, const std::string& extra = "")
{
    return "<LevelNode Type=\"3\"><Name>" + name +
           "</Name><Position X=\"100\" Y=\"200\" Z=\"50\"/>"
           "<Orientation X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/><TYPE_LIGHT>" +
           std::to_string(kind) + "</TYPE_LIGHT><RADIUS>400</RADIUS>" + extra + "</LevelNode>";
}

// A level of the running game over a world of its own, with a data folder for level files.
class LevelNodeLightTest : public ::testing::Test
{
protected:
    LevelNodeLightTest() : m_guard(m_folder.Path().string())
    {
        auto world = std::make_unique<Gfx::CWorld>();
        // The pointer is taken before the move, since afterwards the local no longer owns the
        // world. It serves to count the lights on the world's shadow list.
        m_world = world.get();
        m_world->Init();
        m_services.SetWorld(std::move(world));
        m_level.SetServices(&m_services);
        CLevel::SetCurrent(&m_level);
    }
    ~LevelNodeLightTest() override { CLevel::SetCurrent(nullptr); }

    void Write(const std::string& name, const std::string& text)
    {
        TestSupport::WriteFile(m_folder / name, text);
    }

    // The order matters twice: the guard is built from the folder's path, and the services must
    // outlive the level that points at them.
    TestSupport::CTempFolder m_folder;
    TestSupport::CDataFolderGuard m_guard;
    TestSupport::CTestLevelServices m_services;
    CLevel m_level;
    Gfx::CWorld* m_world = nullptr;
};
} // namespace

TEST_F(LevelNodeLightTest, ColourIsReadAndWrittenRedBlueGreen)
{
    CLevelNodeLightPoint node(
        *ParseElement(PointLight("torch", 0, "<RED>1</RED><GREEN>0</GREEN><BLUE>0.5</BLUE>")),
        CLevelNodeLightPoint::kType);
    // The second component holds BLUE and the third GREEN. With red 1, green 0 and blue 0.5 the
    // vector is (1, 0.5, 0), and the light below receives it in that same order.
    EXPECT_EQ(node.GetColour(), Common::Vector3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(node.GetIntensity(), 1.0f) << "INTENSITY defaults to 1";
    EXPECT_EQ(node.GetLight(), nullptr) << "no light before instantiation";
    node.Instantiate(2);
    ASSERT_NE(node.GetLight(), nullptr);
    EXPECT_EQ(node.GetLight()->GetColour(), Common::Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(node.GetLight()->GetKind(), 0);
    EXPECT_EQ(node.GetLight()->GetOctree(), 2);
    EXPECT_EQ(node.GetLight()->GetSize(), 400.0f);
    EXPECT_EQ(node.GetLight()->GetPosition(), Common::FixedVector3::FromVector3({100.0f, 200.0f, 50.0f}));

    std::unique_ptr<TiXmlElement> written(node.WriteXml(Common::Vector3()));
    // The writer keeps to the same order, BLUE ahead of GREEN, and adds elements that the text did
    // not have, filled with defaults.
    EXPECT_EQ(OwnChildNames(*written),
              "TYPE_LIGHT RED BLUE GREEN INTENSITY RADIUS ENABLE DIRECTION PRIORITY HALFSHADOW SHAKE");
    EXPECT_STREQ(written->FirstChildElement("RED")->GetText(), "1.000000");
    EXPECT_STREQ(written->FirstChildElement("BLUE")->GetText(), "0.500000");
    EXPECT_STREQ(written->FirstChildElement("GREEN")->GetText(), "0.000000");
    EXPECT_STREQ(written->FirstChildElement("TYPE_LIGHT")->GetText(), "0");
    // ENABLE was not in the text and comes out as false, yet the light was made above, so the flag
    // does not hold back Instantiate.
    EXPECT_STREQ(written->FirstChildElement("ENABLE")->GetText(), "false");
}

TEST_F(LevelNodeLightTest, AShadowLightOfARoomFileStaysOffTheShadowList)
{
    // The file name in the level below uses a backslash, while this file is written with a forward
    // slash. The room loads, so the separator is converted on the way.
    Write("rooms/lit_room.xml",
          "<Room><Props><Objects>" + PointLight("room_torch", 1) + "</Objects></Props></Room>");
    Write("levels/lit.xml",
          "<Level><Props><Objects>" + PointLight("hall_torch", 1) + PointLight("lamp", 0) +
              "<LevelNode Type=\"28\"><Name>cellar</Name><FileName>rooms\\lit_room.xml</FileName>"
              "<Position X=\"1000\" Y=\"0\" Z=\"0\"/></LevelNode></Objects></Props></Level>");
    // The node lives on the heap so that the test can destroy it, and its lights with it, while
    // the world is still there to be counted.
    auto dungeon = std::make_unique<CLevelNodeDungeon>("levels/lit.xml");
    Common::CLogCapture log; // the level has no ground file
    m_level.Load("levels/lit.xml", false, NodeTransform{}, dungeon.get(), 0, -1);
    // The children stand in file order: the hall's shadow light, the point light and the room
    // group, which holds the room's single light.
    ASSERT_EQ(dungeon->GetChildren().Count(), 3);

    const auto* hall = dynamic_cast<CLevelNodeLightPoint*>(dungeon->GetChildren()[0]);
    const auto* room = dynamic_cast<CLevelNodeGroup*>(dungeon->GetChildren()[2]);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->GetChildren().Count(), 1);
    const auto* roomTorch = dynamic_cast<CLevelNodeLightPoint*>(room->GetChildren()[0]);
    ASSERT_NE(roomTorch, nullptr);
    // The room's torch does get a light. What it lacks is the entry on the shadow list, so three
    // lights exist here while the world counts one.
    ASSERT_NE(roomTorch->GetLight(), nullptr);
    EXPECT_TRUE(roomTorch->IsPlacedWithRoom());
    EXPECT_FALSE(hall->IsPlacedWithRoom());
    EXPECT_EQ(m_world->GetLightCount(), 1) << "only the dungeon's own shadow light, not the point light";
    EXPECT_TRUE(m_world->HasLight(hall->GetLight()));

    // A copy into an octree outside any room goes on the list too, and leaves it with its node.
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(*hall, 1));
    // The original and its copy each put a light of their own on the list, so the count goes from
    // 1 to 2.
    EXPECT_EQ(m_world->GetLightCount(), 2);
    // The copy belongs to the test and not to the dungeon, so both have to go before the list is
    // empty.
    copy.reset();
    dungeon.reset();
    EXPECT_EQ(m_world->GetLightCount(), 0);
}

TEST_F(LevelNodeLightTest, AShadowLightLeavesTheWorldOfTheLevelItWasMadeIn)
{
    auto node = std::make_unique<CLevelNodeLightPoint>(*ParseElement(PointLight("torch", 1)),
                                                       CLevelNodeLightPoint::kType);
    // The node takes the services of the current level when it is constructed. It keeps them, so
    // its destructor still finds the right world after the current level is cleared.
    EXPECT_EQ(node->GetServices(), &m_services);
    node->Instantiate(0);
    ASSERT_EQ(m_world->GetLightCount(), 1);
    CLevel::SetCurrent(nullptr);
    node.reset();
    EXPECT_EQ(m_world->GetLightCount(), 0) << "the level need not be current when its node goes";

    // A node made outside any level, as in a tool, has no world to join.
    CLevelNodeLightPoint loose(*ParseElement(PointLight("torch", 1)), CLevelNodeLightPoint::kType);
    // No level was current when this node was built, so it holds no services. Instantiate must
    // then make the light without trying to join a shadow list.
    EXPECT_EQ(loose.GetServices(), nullptr);
    loose.Instantiate(0);
    EXPECT_NE(loose.GetLight(), nullptr);
    EXPECT_EQ(m_world->GetLightCount(), 0);
}

TEST_F(LevelNodeLightTest, AShadowLightTakesItsValuesAndTurnsWithTheNode)
{
    CLevelNodeLightPoint node(
        *ParseElement(PointLight("torch", 1,
                                 "<DIRECTION X=\"1\" Y=\"0\" Z=\"0\"/><PRIORITY>2.5</PRIORITY>"
                                 "<HALFSHADOW>true</HALFSHADOW><SHAKE>true</SHAKE>")),
        CLevelNodeLightPoint::kType);
    // The prefab call leaves the node as it was, so the same node can still get its light from the
    // next one.
    node.Instantiate(-1);
    EXPECT_EQ(node.GetLight(), nullptr) << "a prefab makes no light";
    node.Instantiate(0);
    Gfx::CLight* light = node.GetLight();
    ASSERT_NE(light, nullptr);
    node.Instantiate(0);
    EXPECT_EQ(node.GetLight(), light) << "one light however often instantiated";
    EXPECT_EQ(light->GetDirection(), Common::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(light->m_fPriority, 2.5f);
    EXPECT_TRUE(light->m_bHalfShadow);
    // The expected value depends on HALFSHADOW, so the flag has to reach the light before its
    // shadow values are worked out.
    EXPECT_EQ(light->GetFadeShadow(), -2.0f) << "the shadow values know the half shadow";
    EXPECT_TRUE(light->m_bFlicker);

    // A quaternion takes half the angle: a quarter of pi here gives a turn of 90 degrees about z,
    // which carries the direction (1, 0, 0) to (0, 1, 0).
    const float half = std::numbers::pi_v<float> / 4.0f;
    const Common::Quaternion quarter(0.0f, 0.0f, std::sin(half), std::cos(half));
    node.SetRotation(quarter);
    EXPECT_NEAR(light->GetDirection().x, 0.0f, 1e-5f);
    EXPECT_NEAR(light->GetDirection().y, 1.0f, 1e-5f);
    // The change back is minus 90 degrees. Applied to the node's own (1, 0, 0) it gives (0, -1,
    // 0), not the starting direction. The light's direction thus depends on the previous rotation
    // as well as on the new one.
    node.SetRotation(Common::Quaternion::Identity());
    EXPECT_NEAR(light->GetDirection().x, 0.0f, 1e-5f);
    EXPECT_NEAR(light->GetDirection().y, -1.0f, 1e-5f)
        << "the node's own direction turned by the change from the old rotation to the new";
    EXPECT_EQ(node.GetDirection(), Common::Vector3(1.0f, 0.0f, 0.0f)) << "the node keeps its own direction";
    node.SetPosition({5.0f, 6.0f, 7.0f});
    EXPECT_EQ(light->GetPosition(), Common::FixedVector3::FromVector3({5.0f, 6.0f, 7.0f}));

    CLevelNodeLightPoint plain(*ParseElement(PointLight("lamp", 0, "<SHAKE>true</SHAKE>")), 3);
    plain.Instantiate(0);
    // SHAKE is read for either kind of light, but a light of kind 0 is left steady.
    EXPECT_FALSE(plain.GetLight()->m_bFlicker) << "only shadow lights shake";
    plain.SetRotation(quarter);
    EXPECT_EQ(plain.GetLight()->GetDirection(), Common::Vector3(0.0f, 0.0f, -1.0f));
}

TEST_F(LevelNodeLightTest, TheGlobalLightLightsTheGroundOfItsDungeon)
{
    Gfx::CNoGround ground;
    ASSERT_TRUE(ground.Build(200, 200, 0));
    ZorRenderer::IOSTreamDiskNoPackage out;
    // The folder must exist before the file is opened for writing, since opening a file does not
    // create its folders.
    std::filesystem::create_directories(m_folder.Path() / "levels");
    ASSERT_TRUE(out.OpenWrite((m_folder / "levels/sun_ground.bin").c_str()));
    ZorRenderer::SerializationManager manager;
    ASSERT_TRUE(manager.SerializeRoot(ground, &out));
    ASSERT_TRUE(out.Close());
    // DirectionalDir is left out on purpose, so that the default direction is put to the test as
    // well.
    const std::string sun = "<LevelNode Type=\"16\"><Name>sun</Name><SunColor X=\"1\" Y=\"0.9\" Z=\"0.8\"/>"
                            "<SunIntensity>2</SunIntensity><DirectionalColor X=\"0.1\" Y=\"0.2\" Z=\"0.3\"/>"
                            "<DirectionalIntensity>0.5</DirectionalIntensity><LightType>3</LightType>"
                            "<BloomLuminance>0.1</BloomLuminance><BloomMiddleGray>0.2</BloomMiddleGray>"
                            "<BloomWhiteCuteoff>0.3</BloomWhiteCuteoff><BloomRadius>4</BloomRadius>"
                            "<BloomFalloff>5</BloomFalloff></LevelNode>";
    // The level has no Textures element, so its ground is a plain one and matches the payload
    // written above.
    Write("levels/sunny.xml", "<Level><Ground><Path>levels/sun_ground.bin</Path></Ground><Props><Objects>" +
                                  sun + "</Objects></Props></Level>");

    // The first pass loads into octree 0, the second as a prefab. The dungeon is new in each pass,
    // since a node keeps the ground it has already read and the sun of the first pass would still
    // be on it.
    for (const int32_t octree : {0, -1})
    {
        CLevelNodeDungeon dungeon("levels/sunny.xml");
        m_level.Load("levels/sunny.xml", false, NodeTransform{}, &dungeon, octree, -1);
        ASSERT_NE(dungeon.GetGround(), nullptr);
        const Gfx::CGround& lit = *dungeon.GetGround();
        if (octree < 0)
        {
            EXPECT_EQ(lit.GetLightType(), 0) << "a prefab lights nothing";
            EXPECT_EQ(lit.GetSunColour(), Gfx::CGround::kDefaultSunColour);
            continue;
        }
        ASSERT_TRUE(lit.HasSun());
        EXPECT_EQ(lit.GetLightType(), 3);
        // The intensity travels as the fourth component of its colour: 2 for the sun and 0.5 for
        // the directional light.
        EXPECT_EQ(lit.GetSunColour(), Common::Vector4(1.0f, 0.9f, 0.8f, 2.0f));
        EXPECT_EQ(lit.GetDirectionalColour(), Common::Vector4(0.1f, 0.2f, 0.3f, 0.5f));
        // The vector (-1, -1, -1) has the length of the square root of 3, so each component
        // becomes about -0.577.
        const float third = -1.0f / std::sqrt(3.0f);
        EXPECT_NEAR(lit.GetDirection().x, third, 1e-6f) << "no DirectionalDir: (-1, -1, -1) normalised";
        EXPECT_NEAR(lit.GetDirection().z, third, 1e-6f);
        // The five values follow the order luminance, middle grey, white cut-off, radius and
        // falloff. The elements in the text stand in the same order.
        const float bloom[] = {0.1f, 0.2f, 0.3f, 4.0f, 5.0f};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(lit.GetBloomValues()[i], bloom[i]) << i;
    }

    // Outside a dungeon node the light has no ground to give its values to.
    CLevelNodeLight loose(*ParseElement(sun), CLevelNodeLight::kType);
    // Instantiate must do nothing here instead of reaching for a ground. The node still keeps its
    // values, which the writing and the copy below rely on.
    loose.Instantiate(0);
    std::unique_ptr<TiXmlElement> written(loose.WriteXml(Common::Vector3()));
    // DirectionalDir is written although the text never gave one, so the default becomes explicit
    // once a level is saved.
    EXPECT_EQ(OwnChildNames(*written),
              "SunColor SunIntensity DirectionalColor DirectionalIntensity DirectionalDir "
              "LightType BloomLuminance BloomMiddleGray BloomWhiteCuteoff BloomRadius "
              "BloomFalloff");
    EXPECT_STREQ(written->FirstChildElement("LightType")->GetText(), "3");
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(loose, 0));
    ASSERT_NE(copy, nullptr);
    const auto& copied = static_cast<const CLevelNodeLight&>(*copy);
    EXPECT_EQ(copied.GetLight().m_sunColour, loose.GetLight().m_sunColour);
    EXPECT_EQ(copied.GetLight().m_iLightType, 3);
    EXPECT_EQ(copied.GetBloom().m_afValues[4], 5.0f);
}

// Loads a sample level from the data folder of the build instead of a temporary one, so it depends
// on that data being in place. The expected values are those of the sample and change with it.
TEST(SampleLevelLightTest, TheWestDungeonsSunLightsItsGround)
{
    TestSupport::CDataFolderGuard guard(std::string(VORLUND_BINARY_DIR) + "/data");
    CLevel level;
    CLevel::SetCurrent(&level);
    CLevelNodeDungeon dungeon("levels/dungeon_west.xml");
    level.Load("levels/dungeon_west.xml", true, NodeTransform{}, &dungeon, 0, 0);
    // Cleared before the first ASSERT, which would leave the function on failure with the current
    // level still pointing at a destroyed local.
    CLevel::SetCurrent(nullptr);
    ASSERT_NE(dungeon.GetGround(), nullptr);
    EXPECT_EQ(dungeon.GetGround()->GetLightType(), 1);
    EXPECT_EQ(dungeon.GetGround()->GetSunColour(), Common::Vector4(1.0f, 0.9f, 0.8f, 1.2f));
    EXPECT_EQ(dungeon.GetGround()->GetBloomValues()[0], 0.08f);
}
