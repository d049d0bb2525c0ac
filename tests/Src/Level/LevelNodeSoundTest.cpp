// Sound level nodes: their children and defaults, writing back, the sound declared by name,
// one sound however often activated, a refused sound tried again, moves, pauses and copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "Common/Crc32.h"
#include "Src/Game/GameSound.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeFactory.h"
#include "Src/Level/LevelNodeSound.h"
#include "Support/MockSoundManager.h"
#include "Support/TestLevelServices.h"
#include "Support/XmlElement.h"

using namespace Gnar;
using ::testing::_;
using ::testing::Return;
using ::testing::StrEq;

namespace
{
using TestSupport::ParseElement;
const auto& Parse = ParseElement;

// Enable, MinDist, MaxDist and Volume are left out on purpose of the first test: whatever the node
// reports for them is its default.
const char* const kBare = "<LevelNode Type=\"27\"><Name>drip</Name><Position X=\"100\" Y=\"200\" Z=\"0\"/>"
                          "<FileName>snd_ambiant_metalgrid</FileName></LevelNode>";

// The level of the running game, whose services hold the game's sound over a mock manager.
class LevelNodeSoundTest : public ::testing::Test
{
protected:
    LevelNodeSoundTest()
    {
        // The raw pointer has to be taken before the move. CGameSound then owns the mock, so
        // m_manager stays usable only while m_services holds that sound.
        auto manager = std::make_unique<TestSupport::CNiceMockSoundManager>();
        m_manager = manager.get();
        m_services.SetSound(std::make_unique<CGameSound>(std::move(manager), nullptr));
        m_level.SetServices(&m_services);
        // Nodes pick up their services from the current level, so this must happen before a test
        // builds its first node.
        CLevel::SetCurrent(&m_level);
    }
    // The destructor body runs before the members are destroyed, so the static pointer is cleared
    // while m_level still exists and the next test does not start with a dangling one.
    ~LevelNodeSoundTest() override { CLevel::SetCurrent(nullptr); }

    // Declared before m_level and therefore destroyed after it, because the level keeps a pointer
    // to these services.
    TestSupport::CTestLevelServices m_services;
    CLevel m_level;
    TestSupport::CNiceMockSoundManager* m_manager;
};

TEST_F(LevelNodeSoundTest, DefaultsAndWrittenChildren)
{
    const uint32_t id = Common::MakeClassId("snd_ambiant_metalgrid");
    // gmock tries the newest expectation first. This catch-all must come before the exact one
    // below: it absorbs unrelated loads, while the exact one still demands a single load with
    // these arguments.
    EXPECT_CALL(*m_manager, LoadSound(_, _, _, _, _, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(*m_manager, LoadSound(id, StrEq("snd_ambiant_metalgrid"), 1, true, 0u, 0u));
    CLevelNodeSound node(*Parse(kBare), CLevelNodeSound::kType);
    EXPECT_FALSE(node.IsEnabled());
    EXPECT_EQ(node.GetMinDistance(), 300.0f);
    EXPECT_EQ(node.GetMaxDistance(), 3000.0f);
    EXPECT_EQ(node.GetVolume(), 1.0f);
    EXPECT_EQ(node.GetChannel(), -1);
    EXPECT_EQ(node.GetOctree(), -1);
    EXPECT_EQ(node.GetSoundId(), id);

    // WriteXml hands back an element the caller owns.
    std::unique_ptr<TiXmlElement> written(node.WriteXml(Common::Vector3()));
    const char* const order[] = {"FileName", "Enable", "MinDist", "MaxDist", "Volume"};
    const TiXmlElement* child = written->FirstChildElement("FileName");
    // The walk goes from sibling to sibling, so the five elements must be adjacent as well as in
    // this order. The ASSERT ends the test before a missing sibling would be dereferenced.
    for (const char* name : order)
    {
        ASSERT_NE(child, nullptr) << name;
        EXPECT_STREQ(child->Value(), name);
        child = child->NextSiblingElement();
    }
    EXPECT_STREQ(written->FirstChildElement("FileName")->GetText(), "snd_ambiant_metalgrid");
    EXPECT_STREQ(written->FirstChildElement("Enable")->GetText(), "false");
    EXPECT_STREQ(written->FirstChildElement("MinDist")->GetText(), "300.000000");
    EXPECT_STREQ(written->FirstChildElement("MaxDist")->GetText(), "3000.000000");
    EXPECT_STREQ(written->FirstChildElement("Volume")->GetText(), "1.000000");

    CLevelNodeSound values(
        *Parse("<LevelNode Type=\"27\"><FileName>" + std::string(200, 'n') +
               "</FileName><Enable>true</Enable><MinDist>50</MinDist><MaxDist>900</MaxDist>"
               "<Volume>0.25</Volume></LevelNode>"),
        CLevelNodeSound::kType);
    // The 200 characters written are cut to 126, so a longer file name loses its tail without
    // failing the load.
    EXPECT_EQ(std::string(values.GetFileName()), std::string(126, 'n'));
    EXPECT_TRUE(values.IsEnabled());
    EXPECT_EQ(values.GetMinDistance(), 50.0f);
    EXPECT_EQ(values.GetMaxDistance(), 900.0f);
    EXPECT_EQ(values.GetVolume(), 0.25f);
    // The flag is compared case-sensitively: "True" with a capital T reads as false.
    CLevelNodeSound lower(*Parse("<LevelNode Type=\"27\"><Enable>True</Enable></LevelNode>"),
                          CLevelNodeSound::kType);
    EXPECT_FALSE(lower.IsEnabled());
}

TEST_F(LevelNodeSoundTest, TwoActivationsStartOneSoundAndARefusedOneIsTriedAgain)
{
    CLevelNodeSound node(*Parse(kBare), CLevelNodeSound::kType);
    node.Activate(); // not instantiated: nothing
    // The octree given here, 4, must come back as the second argument of Play3DSound.
    node.Instantiate(4);
    const Common::FixedVector3 at = Common::FixedVector3::FromVector3(Common::Vector3(100.0f, 200.0f, 0.0f));
    // The two WillOnce actions also fix the count at two calls. The first returns -1, so no
    // channel is kept and the next Activate asks again; the second returns 9, and a third call
    // would fail the test. The 1.0, 300 and 3000 are the defaults of kBare.
    EXPECT_CALL(*m_manager, Play3DSound(Common::MakeClassId("snd_ambiant_metalgrid"), 4, at, true, 1.0f, 0.0f,
                                        300.0f, 3000.0f, 1))
        .WillOnce(Return(-1))
        .WillOnce(Return(9));
    node.Activate();
    EXPECT_EQ(node.GetChannel(), -1);
    node.Activate();
    EXPECT_EQ(node.GetChannel(), 9);
    node.Activate();
    EXPECT_EQ(node.GetChannel(), 9);

    const Common::Vector3 moved(10.0f, 20.0f, 30.0f);
    // Once a channel is held, a move has to reach it as well as the node, with the position
    // converted to fixed point.
    EXPECT_CALL(*m_manager, SetChannelPosition(9, Common::FixedVector3::FromVector3(moved)));
    node.SetPosition(moved);
    EXPECT_EQ(node.GetPosition().z, 30.0f);
    // PauseSound and Pause both end in SetChannelPaused on the held channel, each passing its flag
    // through unchanged.
    EXPECT_CALL(*m_manager, SetChannelPaused(9, true));
    node.PauseSound(true);
    EXPECT_CALL(*m_manager, SetChannelPaused(9, false));
    node.Pause(false);
}

TEST_F(LevelNodeSoundTest, ACopyKeepsItsValuesAndStartsWithoutAChannel)
{
    CLevelNodeFactory::RegisterLevelTypes();
    // The entry's m_create and m_copy both return a plain CLevelNode that the caller owns. The
    // static_casts below rely on the entry of kType making a CLevelNodeSound.
    const CLevelNodeFactory::SEntry* entry = CLevelNodeFactory::Find(CLevelNodeSound::kType);
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<CLevelNode> made(entry->m_create(
        *Parse("<LevelNode Type=\"27\"><FileName>snd_ambiant_skeleton_scream</FileName><Enable>true</Enable>"
               "<MinDist>120</MinDist><MaxDist>1200</MaxDist><Volume>0.5</Volume></LevelNode>"),
        CLevelNodeSound::kType));
    auto& source = static_cast<CLevelNodeSound&>(*made);
    ON_CALL(*m_manager, Play3DSound).WillByDefault(Return(3));
    source.Instantiate(0);
    source.Activate();
    ASSERT_EQ(source.GetChannel(), 3);

    // Set after the source was built, so the source's own load is not counted; each of the two
    // copies must load the sound for itself.
    EXPECT_CALL(*m_manager, LoadSound(Common::MakeClassId("snd_ambiant_skeleton_scream"),
                                      StrEq("snd_ambiant_skeleton_scream"), 1, true, 0u, 0u))
        .Times(2); // the copy and the prefab
    std::unique_ptr<CLevelNode> copied(entry->m_copy(source, 2));
    auto& copy = static_cast<CLevelNodeSound&>(*copied);
    EXPECT_STREQ(copy.GetFileName(), "snd_ambiant_skeleton_scream");
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_EQ(copy.GetMinDistance(), 120.0f);
    EXPECT_EQ(copy.GetMaxDistance(), 1200.0f);
    EXPECT_EQ(copy.GetVolume(), 0.5f);
    // The source plays on channel 3, but the copy must not inherit it: moving or pausing the copy
    // would then steer the source's sound. Copying into octree 2 does not start a sound either.
    EXPECT_EQ(copy.GetChannel(), -1);
    EXPECT_EQ(copy.GetOctree(), 2);
    // Octree -1 leaves the copy unplaced, yet it still loads its sound, which is the second of the
    // two expected loads.
    std::unique_ptr<CLevelNode> prefab(entry->m_copy(source, -1));
    EXPECT_EQ(static_cast<CLevelNodeSound&>(*prefab).GetOctree(), -1);
}

// A plain TEST without the fixture, so neither a mock manager nor a current level is in place.
TEST(LevelNodeSoundWithoutSound, NodesLoadAndActivateWithNoSoundAtAll)
{
    // Made outside any level (a tool), and in a level whose game has no sound.
    TestSupport::CTestLevelServices silent;
    CLevel level;
    level.SetServices(&silent);
    // The cast gives both list items the type CLevel*; a bare nullptr would keep the loop from
    // deducing one element type.
    for (CLevel* current : {static_cast<CLevel*>(nullptr), &level})
    {
        SCOPED_TRACE(current ? "a level without sound" : "no level");
        CLevel::SetCurrent(current);
        CLevelNodeSound node(*Parse(kBare), CLevelNodeSound::kType);
        EXPECT_EQ(node.GetServices(), current ? &silent : nullptr);
        node.Instantiate(1);
        node.Activate();
        node.SetPosition(Common::Vector3(1.0f, 2.0f, 3.0f));
        node.Pause(true);
        // Without sound the calls above must pass quietly: no channel is taken, but the node's own
        // position still changes.
        EXPECT_EQ(node.GetChannel(), -1);
        EXPECT_EQ(node.GetPosition().y, 2.0f);
    }
    // level is a local, so the static pointer must be cleared before it goes out of scope.
    CLevel::SetCurrent(nullptr);
}
} // namespace
