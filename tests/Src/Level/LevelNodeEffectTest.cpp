// Particle, lake and cloud level nodes: what each hands the graphics when instantiated, how
// it follows moves and visibility, what copies keep, what they write; and the factory entries
// of every light, decal, effect and water type.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <numbers>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Src/Gfx/CloudLayer.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeCloud.h"
#include "Src/Level/LevelNodeDecal.h"
#include "Src/Level/LevelNodeFactory.h"
#include "Src/Level/LevelNodeLake.h"
#include "Src/Level/LevelNodeLight.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Level/TilesetEntry.h"
#include "Support/AssertCapture.h"
#include "Support/TestLevelServices.h"
#include "Support/XmlElement.h"

using namespace Gnar;
using TestSupport::OwnChildNames;
using TestSupport::ParseElement;

namespace
{
// The level of the running game, whose services hold a started world.
class LevelNodeEffectTest : public ::testing::Test
{
protected:
    LevelNodeEffectTest()
    {
        // The world is started before it is handed over. The services take ownership by the move,
        // so the raw pointer kept in m_world is valid just as long as they hold that world.
        auto world = std::make_unique<Gfx::CWorld>();
        m_world = world.get();
        m_world->Init();
        m_services.SetWorld(std::move(world));
        m_level.SetServices(&m_services);
        CLevel::SetCurrent(&m_level);
        // The registry outlives a single test while this constructor runs for each one, so
        // registering the same types again has to be harmless.
        CLevelNodeFactory::RegisterLevelTypes();
    }
    ~LevelNodeEffectTest() override { CLevel::SetCurrent(nullptr); }

    // Dereferences m_world, so it must not be called once a test has dropped the world.
    Gfx::CFxManager& Fx() { return *m_world->GetFxManager(); }

    // The services are declared before the level and so outlive it, which keeps the pointer given
    // to SetServices valid while the level is destroyed.
    TestSupport::CTestLevelServices m_services;
    CLevel m_level;
    Gfx::CWorld* m_world = nullptr;
    Common::CAssertCapture m_asserts;
};

const char* const kTorch = "<LevelNode Type=\"5\"><Name>flame</Name><Position X=\"100\" Y=\"200\" Z=\"30\"/>"
                           "<FileName>fx/torch_flame.fx</FileName></LevelNode>";
} // namespace

TEST_F(LevelNodeEffectTest, AParticleNodeDrivesItsEffectUntilItGoes)
{
    auto node = std::make_unique<CLevelNodeParticle>(*ParseElement(kTorch), CLevelNodeParticle::kType);
    EXPECT_EQ(node->GetFxId(), -1);
    // Octree -1 marks a prefab: the node keeps its values but starts no effect.
    node->Instantiate(-1);
    EXPECT_EQ(Fx().GetFxCount(), 0);
    node->Instantiate(3);
    Gfx::CFx* fx = node->GetFx();
    ASSERT_NE(fx, nullptr);
    node->Instantiate(3);
    EXPECT_EQ(Fx().GetFxCount(), 1) << "one effect however often instantiated";
    EXPECT_EQ(fx->m_desc.m_iOctree, 3);
    EXPECT_STREQ(fx->m_pObject->GetDesc().m_szModelFile, "fx/torch_flame.fx");
    // The link holds its position in fixed point, so the expected value goes through the same
    // conversion instead of being compared as floats.
    EXPECT_EQ(fx->GetLink().GetPosition(), Common::FixedVector3::FromVector3({100.0f, 200.0f, 30.0f}));

    float distance = 0.0f;
    // The ray starts at z 130 and points down at the effect at z 30. The centre is 100 away, and
    // the sphere is met one radius earlier, at 99.
    EXPECT_TRUE(node->IntersectRay({100.0f, 200.0f, 130.0f}, {0.0f, 0.0f, -1.0f}, distance));
    EXPECT_NEAR(distance, 99.0f, 1e-3f) << "a sphere of radius 1 on the effect";
    EXPECT_FALSE(node->IntersectRay({0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -1.0f}, distance));

    node->SetVisible(false);
    EXPECT_TRUE(fx->GetLink().IsHidden());
    EXPECT_FALSE(node->IsVisible());
    node->SetVisible(true);
    EXPECT_FALSE(fx->GetLink().IsHidden());
    node->SetPosition({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(fx->GetLink().GetPosition(), Common::FixedVector3::FromVector3({1.0f, 2.0f, 3.0f}));
    // With z 1 and w 0 this is a half turn about z, plainly different from the identity.
    const Common::Quaternion turned(0.0f, 0.0f, 1.0f, 0.0f);
    node->SetRotation(turned);
    EXPECT_EQ(fx->GetLink().GetRotation(), turned);

    // WriteXml hands its element to the caller, who has to delete it.
    std::unique_ptr<TiXmlElement> written(node->WriteXml(Common::Vector3()));
    EXPECT_EQ(OwnChildNames(*written), "FileName");
    // Cloning into octree 1 also instantiates the copy, so it has an effect without a call to
    // Instantiate here.
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(*node, 1));
    const auto& copied = static_cast<const CLevelNodeParticle&>(*copy);
    EXPECT_STREQ(copied.GetFileName(), "fx/torch_flame.fx");
    EXPECT_NE(copied.GetFxId(), node->GetFxId()) << "a copy starts its own effect";
    EXPECT_EQ(copied.GetFx()->m_desc.m_iOctree, 1);

    // The id is saved because the node that knows it is about to go. The effect belongs to the
    // manager and outlives the node, so it can still be looked up by this id while it fades.
    const int32_t id = node->GetFxId();
    node.reset();
    ASSERT_EQ(Fx().GetFx(id), fx);
    EXPECT_EQ(fx->m_iState, Gfx::CFx::STATE_FADING) << "the node's effect fades out";
    // These updates carry the fade to its end, after which the manager no longer knows the id. The
    // test goes on with the id alone, since fx may no longer point at anything. The one effect
    // left is the copy's.
    m_world->PostUpdate(50.0f);
    m_world->PostUpdate(50.0f);
    EXPECT_EQ(Fx().GetFx(id), nullptr);
    EXPECT_EQ(Fx().GetFxCount(), 1);
}

TEST_F(LevelNodeEffectTest, AParticleNodeWithoutEffectDoesNothing)
{
    // Without a FileName there is nothing to start, even in octree 0, and the calls below have to
    // cope with a missing effect.
    CLevelNodeParticle empty(*ParseElement("<LevelNode Type=\"5\"><Name>nothing</Name></LevelNode>"),
                             CLevelNodeParticle::kType);
    empty.Instantiate(0);
    EXPECT_EQ(empty.GetFxId(), -1);
    empty.SetVisible(false);
    // The move does not shift the sphere that the ray is tested against. At x 4 it would lie 4
    // units beside the ray and be missed. The hit at 10 - 1 = 9 shows that, without an effect, it
    // stays at the origin.
    empty.SetPosition({4.0f, 0.0f, 0.0f});
    float distance = -1.0f;
    EXPECT_TRUE(empty.IntersectRay({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, distance))
        << "the sphere at the origin";
    EXPECT_NEAR(distance, 9.0f, 1e-3f);

    // This destroys the world, so the raw pointer is cleared at once to leave nothing dangling.
    m_services.SetWorld(nullptr);
    m_world = nullptr;
    // This node does name an effect file, so the missing world is the one thing that stops it.
    CLevelNodeParticle homeless(*ParseElement(kTorch), CLevelNodeParticle::kType);
    homeless.Instantiate(0);
    EXPECT_EQ(homeless.GetFxId(), -1) << "no world, no effect";
}

TEST_F(LevelNodeEffectTest, ALakeGivesItsObjectTheWaterParameters)
{
    // The entry has to exist before the text is built, because the lake finds its model by the
    // entry's key, written into the GUID element.
    TilesetEntry* entry = m_level.GetTilesetEntry("props/lake.model");
    const std::string lake =
        "<LevelNode Type=\"35\"><Name>pond</Name><GUID>" + std::to_string(entry->m_uKey) +
        "</GUID><WaterColor X=\"0.1\" Y=\"0.2\" Z=\"0.3\"/><WaterSpecPow>16</WaterSpecPow>"
        "<WaterSpecColor X=\"1\" Y=\"1\" Z=\"0.5\"/><WaterParams X=\"1\" Y=\"2\" Z=\"3\" W=\"4\"/>"
        "<WaterParamLayer0 X=\"5\" Y=\"6\" Z=\"7\"/><WaterParamLayer1 X=\"8\" Y=\"9\" Z=\"10\"/>"
        "<FoamParams X=\"11\" Y=\"12\" Z=\"13\" W=\"14\"/></LevelNode>";
    CLevelNodeLake node(*ParseElement(lake), CLevelNodeLake::kType);
    node.Instantiate(2);
    ASSERT_NE(node.GetObject(), nullptr);
    struct SCase
    {
        const char* name;
        Common::Vector4 value;
        int count;
    };
    // The count says how many components the shader parameter uses: 1 for the power, 3 for values
    // without a W and 4 for those with one. Components beyond the count are expected to be 0.
    const SCase cases[] = {
        {"WATER_AMBIENT_COLOR", {0.1f, 0.2f, 0.3f, 0.0f}, 3},
        {"WATER_SPEC_POW", {16.0f, 0.0f, 0.0f, 0.0f}, 1},
        {"WATER_SPEC_COLOR", {1.0f, 1.0f, 0.5f, 0.0f}, 3},
        {"WATER_PARAMS", {1.0f, 2.0f, 3.0f, 4.0f}, 4},
        {"WATER_PARAM_0", {5.0f, 6.0f, 7.0f, 0.0f}, 3},
        {"WATER_PARAM_1", {8.0f, 9.0f, 10.0f, 0.0f}, 3},
        {"FOAM_PARAMS", {11.0f, 12.0f, 13.0f, 14.0f}, 4},
    };
    // The copy has an object of its own, so its parameters have to be set anew. The loop below
    // runs the same cases over both objects.
    std::unique_ptr<CLevelNode> copy(CLevel::CloneLevelNode(node, 1));
    const Gfx::CObject* copied = static_cast<const CLevelNodeLake&>(*copy).GetObject();
    ASSERT_NE(copied, nullptr);
    // The cast gives both entries of the braced list the same type, without which the loop could
    // not deduce it.
    for (const Gfx::CObject* object : {static_cast<const Gfx::CObject*>(node.GetObject()), copied})
        for (const SCase& c : cases)
        {
            const Gfx::CObject::SMaterialParameter* parameter = object->FindMaterialParameter(c.name);
            ASSERT_NE(parameter, nullptr) << c.name;
            EXPECT_EQ(parameter->m_value, c.value) << c.name;
            EXPECT_EQ(parameter->m_iCount, c.count) << c.name;
        }

    std::unique_ptr<TiXmlElement> written(node.WriteXml(Common::Vector3()));
    // The object's own elements come first and the seven water elements follow, in the order they
    // have in the prefab text.
    EXPECT_EQ(OwnChildNames(*written),
              "GUID SCALE SoundDestruction WaterColor WaterSpecPow WaterSpecColor WaterParams "
              "WaterParamLayer0 WaterParamLayer1 FoamParams");
    // Floats are written with six decimals, so the 14 that was read comes back as 14.000000.
    EXPECT_STREQ(written->FirstChildElement("FoamParams")->Attribute("W"), "14.000000");

    // Without a GUID no tileset entry is found. Instantiate must then skip the parameters, as
    // there is no object to take them, and the foam keeps its zero default.
    CLevelNodeLake dry(*ParseElement("<LevelNode Type=\"35\"><Name>dry</Name></LevelNode>"),
                       CLevelNodeLake::kType);
    dry.Instantiate(0);
    EXPECT_EQ(dry.GetObject(), nullptr) << "no tileset entry, no object, nothing to set";
    EXPECT_EQ(dry.GetWater().m_foam, Common::Vector4());
}

TEST_F(LevelNodeEffectTest, CloudTypesPickAChannelAndWrongOnesTakeTheFirst)
{
    struct SCase
    {
        int32_t type;
        Common::Vector4 mask;
        bool reported;
    };
    // Types 0, 1 and 2 put the 1 into x, y and z of the mask. Type 3 is the first value past the
    // range and -1 lies below it; both fall back to x and raise an assert.
    const SCase cases[] = {
        {0, {1, 0, 0, 0}, false}, {1, {0, 1, 0, 0}, false}, {2, {0, 0, 1, 0}, false},
        {3, {1, 0, 0, 0}, true},  {-1, {1, 0, 0, 0}, true},
    };
    for (const SCase& c : cases)
    {
        // The capture belongs to the fixture and lasts through the loop. Without clearing it, the
        // case -1 would pass on the report left behind by the case 3.
        m_asserts.Clear();
        CLevelNodeCloud node(*ParseElement("<LevelNode Type=\"37\"><CloudType>" + std::to_string(c.type) +
                                           "</CloudType></LevelNode>"),
                             CLevelNodeCloud::kType);
        node.Instantiate(0);
        ASSERT_NE(node.GetLayer(), nullptr);
        EXPECT_EQ(node.GetLayer()->m_colourMask, c.mask) << c.type;
        EXPECT_EQ(m_asserts.Contains("wrong cloud type"), c.reported) << c.type;
    }
}

TEST_F(LevelNodeEffectTest, ACloudLayerTakesTheNodesValuesAndACopyKeepsThem)
{
    const char* const prefab =
        "<LevelNode Type=\"37\"><Name>mist</Name><Position X=\"10\" Y=\"20\" Z=\"1000\"/>"
        "<Tiling>3</Tiling><Speed>0.2</Speed><Alpha>0.8</Alpha><Direction>90</Direction>"
        "<CloudType>2</CloudType><CloudColor X=\"0.5\" Y=\"0.6\" Z=\"0.7\"/></LevelNode>";
    CLevelNodeCloud source(*ParseElement(prefab), CLevelNodeCloud::kType);
    source.Instantiate(-1);
    EXPECT_EQ(source.GetLayer(), nullptr) << "a prefab makes no layer";
    // The prefab had no layer to copy, so the one checked below is built by the clone from the
    // copied values, for octree 4.
    std::unique_ptr<CLevelNode> made(CLevel::CloneLevelNode(source, 4));
    const auto& copy = static_cast<const CLevelNodeCloud&>(*made);
    EXPECT_EQ(copy.GetTiling(), 3.0f);
    EXPECT_EQ(copy.GetSpeed(), 0.2f);
    EXPECT_EQ(copy.GetAlpha(), 0.8f);
    EXPECT_EQ(copy.GetDirection(), 90.0f);
    EXPECT_EQ(copy.GetCloudType(), 2);
    EXPECT_EQ(copy.GetCloudColour(), Common::Vector3(0.5f, 0.6f, 0.7f));

    const Gfx::CCloudLayer* layer = copy.GetLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_shader, "Cloud.shader");
    EXPECT_EQ(layer->m_iOctree, 4);
    EXPECT_EQ(layer->m_colourMask, Common::Vector4(0, 0, 1, 0));
    // The values are packed as alpha, tiling, speed and direction. The node keeps the direction in
    // degrees and the layer gets radians, so 90 becomes about 1.571.
    EXPECT_EQ(layer->m_parameters,
              Common::Vector4(0.8f, 3.0f, 0.2f, 90.0f * std::numbers::pi_v<float> / 180.0f));
    EXPECT_EQ(layer->m_colour, Common::Vector3(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(layer->m_fWorldMapScale, 0.01f);
    EXPECT_EQ(layer->m_link.GetScale(), 130.0f);
    // A new layer takes just the height from the node: x 10 and y 20 are dropped, and z 1000 is
    // scaled by 0.013 to 13.
    EXPECT_EQ(layer->m_link.GetPosition(), Common::FixedVector3::FromVector3({0.0f, 0.0f, 0.013f * 1000.0f}));

    made->SetVisible(false);
    EXPECT_TRUE(layer->m_link.IsHidden());
    made->SetVisible(true);
    EXPECT_FALSE(layer->m_link.IsHidden());
    made->SetPosition({5.0f, 6.0f, 7.0f});
    // A later move puts the position on the link as it is, without the scaling and without
    // dropping x and y.
    EXPECT_EQ(layer->m_link.GetPosition(), Common::FixedVector3::FromVector3({5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(layer->m_parameters.x, 0.8f) << "a move changes only the link";

    // An element without children falls back to the node's defaults, which are not zero: a zero
    // alpha or tiling would leave nothing to see.
    CLevelNodeCloud bare(*ParseElement("<LevelNode Type=\"37\"/>"), CLevelNodeCloud::kType);
    EXPECT_EQ(bare.GetTiling(), 1.0f);
    EXPECT_EQ(bare.GetAlpha(), 0.5f);
    EXPECT_EQ(bare.GetCloudColour(), Common::Vector3(1.0f, 1.0f, 1.0f));
    // The source is still a prefab without a layer, so what is written comes from the node's own
    // values. The type is written as an integer and the direction with decimals, in degrees as it
    // was read.
    std::unique_ptr<TiXmlElement> written(source.WriteXml(Common::Vector3()));
    EXPECT_EQ(OwnChildNames(*written), "Tiling Speed Alpha Direction CloudType CloudColor");
    EXPECT_STREQ(written->FirstChildElement("CloudType")->GetText(), "2");
    EXPECT_STREQ(written->FirstChildElement("Direction")->GetText(), "90.000000");
}

TEST_F(LevelNodeEffectTest, TheFactoryMakesEachTypesClass)
{
    struct SCase
    {
        int32_t type;
        // Lambdas without a capture convert to this plain function pointer, so each row can carry
        // its own type check.
        bool (*isClass)(const CLevelNode*);
    };
    const SCase cases[] = {
        {3, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeLightPoint*>(n) != nullptr; }},
        {5, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeParticle*>(n) != nullptr; }},
        {11, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeDecal*>(n) != nullptr; }},
        {16, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeLight*>(n) != nullptr; }},
        {35, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeLake*>(n) != nullptr; }},
        {37, [](const CLevelNode* n) { return dynamic_cast<const CLevelNodeCloud*>(n) != nullptr; }},
    };
    for (const SCase& c : cases)
    {
        const CLevelNodeFactory::SEntry* entry = CLevelNodeFactory::Find(c.type);
        ASSERT_NE(entry, nullptr) << c.type;
        // The element has no children, so every constructor here has to manage on defaults alone.
        // The type number is passed along because the node reports it through GetType.
        std::unique_ptr<CLevelNode> made(
            entry->m_create(*ParseElement("<LevelNode Type=\"" + std::to_string(c.type) + "\"/>"), c.type));
        ASSERT_NE(made, nullptr) << c.type;
        EXPECT_TRUE(c.isClass(made.get())) << c.type;
        EXPECT_EQ(made->GetType(), c.type);
        // Octree -1 makes the copy a prefab, so no graphics are needed to test the copy function
        // of the entry.
        std::unique_ptr<CLevelNode> copy(entry->m_copy(*made, -1));
        ASSERT_NE(copy, nullptr) << c.type;
        EXPECT_TRUE(c.isClass(copy.get())) << c.type;
        // A copy must get an id of its own, or two nodes of a level could not be told apart.
        EXPECT_NE(copy->GetId(), made->GetId());
    }
}
