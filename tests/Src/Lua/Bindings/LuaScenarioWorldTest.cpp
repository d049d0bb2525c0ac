// The script functions of the scenario world: fog-of-war points by team at a cell's centre,
// scenario pets placed, held, moved and found, the scenario's type, cards unlocked into the
// profile, the campaign's inter-scenario values and the lantern level's lights; bad arguments,
// cells and dungeons show their texts and change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/FowPoint.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Light.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeEmpty.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Navigation/NavMap.h"
#include "Support/XmlElement.h"

using namespace Gnar;

namespace
{
// Script calls go through Lua() when a result is wanted and through Run() for statements; the
// tests then look at the zone, pets, profile or level nodes directly, so a script's answer is
// checked against the world's own state.
class LuaScenarioWorldTest : public LuaTest::CLuaWorldTest
{
protected:
    CActorCentralZone& Zone() { return *World().GetCentralZone(); }
    // The map gives back a pointer to its stored pointer, or null for an unknown id, so a removed
    // point and one never made both read as null here.
    const CFowPoint* Point(int32_t id)
    {
        CFowPoint* const* found = Zone().GetFowPoints().Find(id);
        return found ? *found : nullptr;
    }
};

TEST_F(LuaScenarioWorldTest, FogPointsStandOnTheCellsCentreWithTheirPlayersTeam)
{
    // The call for all players below returns one id per player, so its expected count of 2 rests
    // on this.
    ASSERT_EQ(World().GetPlayerCount(), 2);
    const int32_t cell = Index(5, 6);
    const Common::FixedVector3 centre = Grid().CellToPosition(5, 6);
    // The arguments are the player who gets the sight, the dungeon the cell lies in, the cell and
    // the radius. Player 2 on a cell of dungeon 1 keeps the first two apart: swapped, the team
    // would be wrong.
    const int32_t first = std::stoi(Lua("dkAddFowPoint(2, 1, " + std::to_string(cell) + ", 300.5)"));
    const CFowPoint* point = Point(first);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetTeam(), World().GetPlayerDungeon(2)->GetTeam());
    EXPECT_EQ(point->GetX(), centre.x);
    EXPECT_EQ(point->GetY(), centre.y);
    // The product must be worked out in float, as here. For 300.5 it is about 201.66 million,
    // where neighbouring floats lie 16 apart, so the same sum in double gives another integer.
    EXPECT_EQ(point->GetRadius(), int64_t(300.5f * 671088.625f + 0.5f));

    // Every player: one point each, by player number, ids of their own.
    Run("fow = dkAddFowPoint(-1, 1, " + std::to_string(cell) + ", 1200)");
    EXPECT_EQ(Lua("#fow"), "2");
    const int32_t a = std::stoi(Lua("fow[1]")), b = std::stoi(Lua("fow[2]"));
    EXPECT_NE(a, b);
    // Ids keep growing across calls, so an id held by a script does not come to mean a later
    // point.
    EXPECT_GT(a, first);
    ASSERT_NE(Point(a), nullptr);
    ASSERT_NE(Point(b), nullptr);
    EXPECT_EQ(Point(a)->GetTeam(), World().GetPlayerDungeon(1)->GetTeam());
    EXPECT_EQ(Point(b)->GetTeam(), World().GetPlayerDungeon(2)->GetTeam());
    EXPECT_EQ(Point(a)->GetRadius(), int64_t(1200.0f * 671088.625f + 0.5f));

    Lua("dkRemoveFowPoint(" + std::to_string(a) + ")");
    Lua("dkRemoveFowPoint(9999)"); // never given: nothing
    EXPECT_EQ(Point(a), nullptr);
    // Three points were made and one removed; the unknown id took nothing with it.
    EXPECT_EQ(Zone().GetFowPoints().Count(), 2);
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

// Radii a script cannot mean still make points, held to the ends of the range (not a number: 0),
// and the vision is drawn from them.
TEST_F(LuaScenarioWorldTest, FogPointsOfTheWidestRadiiStopAtTheEndsOfTheRange)
{
    // In Lua 1/0 is infinity and 0/0 is not a number, so these scripts reach the conversion
    // without an error of their own.
    const std::string cell = std::to_string(Index(5, 6));
    struct SCase
    {
        const char* radius;
        int64_t stored;
    };
    // The end of the range, 9.0e18, lies below the largest int64_t, about 9.22e18, so the cast
    // stays defined. 1e30 is finite but, once scaled, far beyond that end and is held to it like
    // infinity.
    const SCase cases[] = {
        {"1/0", int64_t(9.0e18f)}, {"-1/0", -int64_t(9.0e18f)}, {"0/0", 0}, {"1e30", int64_t(9.0e18f)}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.radius);
        const int32_t id = std::stoi(Lua("dkAddFowPoint(2, 1, " + cell + ", " + c.radius + ")"));
        ASSERT_NE(Point(id), nullptr);
        EXPECT_EQ(Point(id)->GetRadius(), c.stored);
    }
    // The points of all four cases are still in the zone, so this one step has to cope with both
    // ends and the zero together.
    Zone().Step(50.0f);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaScenarioWorldTest, BadFogPointsAddNothing)
{
    const std::string cell = std::to_string(Index(5, 6));
    const std::string kNoPlayer = "Specified ID does not correpond to a player dungeon! Imminent crash!";
    // One text covers a cell below zero, a cell past the grid and a dungeon that does not exist,
    // so dungeon 9 does not show the array's text as player 7 does.
    const std::string kNoCell = "dkAddFowPoint: the cell is not in a dungeon of the world";
    struct SCase
    {
        std::string call;
        std::vector<std::string> messages;
    };
    // Each refused call answers 0. The last case removes instead of adding and returns nothing;
    // select counts that as 0, so it fits the same check.
    const SCase kCases[] = {
        {"dkAddFowPoint(1, 1, " + cell + ")", {"dkAddFowPoint: Bad arguments"}},
        {"dkAddFowPoint(1, 1, " + cell + ", 10, 5)", {"dkAddFowPoint: Bad arguments"}},
        {"dkAddFowPoint(1, 1, 'here', 10)", {"dkAddFowPoint: Bad arguments"}},
        {"dkAddFowPoint(1, 1, -1, 10)", {kNoCell}},
        {"dkAddFowPoint(1, 1, 100000, 10)", {kNoCell}},
        {"dkAddFowPoint(1, 9, " + cell + ", 10)", {kNoCell}},
        {"dkAddFowPoint(0, 1, " + cell + ", 10)", {kNoPlayer}},
        {"dkAddFowPoint(7, 1, " + cell + ", 10)", {"TArray Index out of range"}},
        {"select('#', dkRemoveFowPoint())", {"dkRemoveFowPoint: Bad arguments"}}, // no result
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), "0");
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        EXPECT_EQ(Zone().GetFowPoints().Count(), 0);
    }
    // Ids begin at 1, which leaves 0 free to mean failure, and a refused call must not use one up.
    EXPECT_EQ(Zone().GetNextFowPointId(), 1) << "no id was taken";
}

TEST_F(LuaScenarioWorldTest, AScenarioPetIsPlacedHeldMovedAndFound)
{
    const int32_t cell = Index(5, 6);
    const int32_t pet =
        std::stoi(Lua("dkCreateScenarioPet('Bat.squadpet', 1, " + std::to_string(cell) + ")"));
    // A created pet has an id above 0, so the 0 returned for bad arguments cannot be mistaken for
    // one.
    ASSERT_GT(pet, 0);
    const CSquadPet* created = World().GetPet(uint16_t(pet));
    ASSERT_NE(created, nullptr);
    const std::string id = std::to_string(pet);
    EXPECT_EQ(Lua("dkGetPetCurrentCell(" + id + ")"), std::to_string(cell));
    EXPECT_EQ(created->GetHolder(), 0);

    // The worker's id is a real holder, unlike 4321 below, which is also used later as a pet that
    // does not exist.
    const uint16_t imp = Worker(5, 5);
    Lua("dkAttachPet(" + id + ", 4321)"); // nobody has that id: no holder
    EXPECT_EQ(created->GetHolder(), 0);
    Lua("dkAttachPet(" + id + ", " + std::to_string(imp) + ")");
    EXPECT_EQ(created->GetHolder(), imp);
    EXPECT_TRUE(m_asserts.Messages().empty());
    // Even the same holder a second time is reported: a pet has to be detached before it can be
    // attached again.
    Lua("dkAttachPet(" + id + ", " + std::to_string(imp) + ")");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Pet already has an holder"});
    Lua("dkDetachPet(" + id + ")");
    EXPECT_EQ(created->GetHolder(), 0);

    const int32_t other = Index(6, 6);
    // The arguments are the pet, the dungeon and the cell; the pet has been let go before it is
    // moved.
    Lua("dkTeleportPet(" + id + ", 1, " + std::to_string(other) + ")");
    EXPECT_EQ(Lua("dkGetPetCurrentCell(" + id + ")"), std::to_string(other));
    // An unknown pet reads as cell 0, with no error raised in the script.
    EXPECT_EQ(Lua("dkGetPetCurrentCell(4321)"), "0");

    m_asserts.Clear();
    // A missing sheet still hands back a number. A script cannot take a returned id as proof that
    // the pet was made; the text and the log line tell it.
    const int32_t stray = std::stoi(Lua("dkCreateScenarioPet('Nothing.squadpet', 1, 0)"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Trying to create a pet that does not exist!"});
    EXPECT_TRUE(m_log.Contains("pet Nothing.squadpet does not exist"));
    EXPECT_NE(stray, pet) << "the counter grew all the same";
    m_asserts.Clear();
    // Bad arguments are turned away earlier than a bad name and return 0.
    EXPECT_EQ(Lua("dkCreateScenarioPet('Bat.squadpet', 1)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkCreateScenarioPet: Bad arguments"});
}

TEST_F(LuaScenarioWorldTest, TheScenarioTypeIsTheRunningScenarios)
{
    ASSERT_NE(World().GetScenario(), nullptr);
    EXPECT_EQ(Lua("dkGetScenarioType()"), std::to_string(World().GetScenario()->ScenarioType));
    // Without this, two zeros would agree above and prove nothing.
    EXPECT_NE(World().GetScenario()->ScenarioType, 0);
}
} // namespace

namespace
{
TEST_F(LuaScenarioWorldTest, ACardUnlockedTwiceEntersTheProfileAndTheDungeonsListOnce)
{
    CProfile profile;
    // The host keeps a plain pointer to a local profile, so it is cleared again at the end of the
    // test.
    m_host.m_pProfile = &profile;
    const auto* card = Gnar::GetSheet<CDataSheet_PackageCard>(&m_manager, "Riches.packagecard");
    ASSERT_NE(card, nullptr);
    const int32_t before = profile.GetUnlockedCards().Count();
    // Find returns an index, negative when the card is absent. The card must be missing beforehand
    // or the count of one more would not hold.
    ASSERT_LT(profile.GetUnlockedCards().Find(const_cast<CDataSheet_PackageCard*>(card)), 0);
    const int8_t local = World().GetLocalDungeonIndex();
    // The same card is named both ways, without its extension for the local player and with it for
    // -1, all players. Both must lead to one sheet, or the profile would grow by two.
    Run("dkUnlockCard(" + std::to_string(local) + ", 'Riches') dkUnlockCard(-1, 'Riches.packagecard')");
    EXPECT_EQ(profile.GetUnlockedCards().Count(), before + 1);
    EXPECT_GE(profile.GetUnlockedCards().Find(const_cast<CDataSheet_PackageCard*>(card)), 0);
    const CActorPlayerDungeon* dungeon = World().GetPlayerDungeon(local);
    ASSERT_EQ(dungeon->GetUnlockedCards().Count(), 1);
    EXPECT_EQ(dungeon->GetUnlockedCards()[0], card);
    EXPECT_TRUE(m_asserts.Messages().empty());

    // Another player's card is unlocked on that player's machine.
    Run("dkUnlockCard(" + std::to_string(local == 1 ? 2 : 1) + ", 'Mastery')");
    // The count is unchanged because the call names the player who is not the local one.
    EXPECT_EQ(profile.GetUnlockedCards().Count(), before + 1);
    Run("dkUnlockCard(-1, 'Nothing') dkUnlockCard(-1)");
    // The unknown name and the missing name come in call order; neither reaches the profile.
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Card name not valid.", "dkUnlockCard: Bad arguments"}));
    m_host.m_pProfile = nullptr;
}

TEST_F(LuaScenarioWorldTest, InterScenarioValuesLiveInTheCampaignAndTheChapterKeysSetTheirAchievements)
{
    // Before a campaign exists, reading gives -1 and writing does nothing, and both report it,
    // which is why the same text is expected twice.
    EXPECT_EQ(Lua("dkGetInterScenarioData(201)"), "-1");
    Run("dkSetInterScenarioData(201, 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>(2, "No campaign set??"));
    m_asserts.Clear();

    CProfile profile;
    m_host.m_pProfile = &profile;
    profile.CreateCampaign();
    EXPECT_EQ(Lua("dkGetInterScenarioData(201)"), "-1") << "a key never set";
    // Creating the campaign may have told the host something, so the list starts empty for the
    // script's own calls.
    m_host.m_kStats.clear();
    Run("dkSetInterScenarioData(201, 1) dkSetInterScenarioData(204, 2) dkSetInterScenarioData(203, 5) "
        "dkSetInterScenarioData(199, 3) dkSetInterScenarioData(201, 1)");
    EXPECT_EQ(Lua("dkGetInterScenarioData(201)"), "1");
    EXPECT_EQ(Lua("dkGetInterScenarioData(204)"), "2");
    // Five sets leave three entries, so some keys or values reach no achievement. Number 25 comes
    // twice: setting the same value again is not held back.
    EXPECT_EQ(m_host.m_kStats,
              (std::vector<std::string>{"Achievement:25", "Achievement:27", "Achievement:25"}));
    EXPECT_TRUE(m_asserts.Messages().empty());

    // The value is the profile's: saved and read, the campaign still holds it.
    CProfile read;
    // A second profile reads the bytes, so the value can only come from what was saved and not
    // from memory shared with the first.
    const std::string bytes = profile.WriteToBytes();
    ASSERT_TRUE(read.ReadFrom(bytes.data(), uint32_t(bytes.size())));
    ASSERT_EQ(read.GetCampaigns().Count(), 1);
    EXPECT_EQ(read.GetCampaigns()[0]->GetInterScenarioData(201), 1);
    // A key never set still reads -1 after loading rather than 0.
    EXPECT_EQ(read.GetCampaigns()[0]->GetInterScenarioData(202), -1);
    m_host.m_pProfile = nullptr;
}

TEST_F(LuaScenarioWorldTest, TheLanternLightsTakeTheIntensityAndHandTheirColourToTheMaterial)
{
    CLevelNodeDungeon* level = Zone().GetLevelNode();
    ASSERT_NE(level, nullptr);
    auto* anchor = new CLevelNodeEmpty("Lanternfold", 2);
    anchor->SetParent(level);
    // The nodes hang in the level's own list while the lamps name the anchor as their parent, so
    // both links have to be made here.
    level->AddChild(anchor);
    std::vector<CLevelNodeLightPoint*> lamps;
    // Two different reds show whether each lamp keeps its own colour; the shared starting
    // intensity of 1 shows whether the script's 0.3 arrived.
    for (const char* red : {"0.5", "0.25"})
    {
        const auto element =
            TestSupport::ParseElement(std::string("<LevelNode Type=\"3\"><Name>lamp</Name><RED>") + red +
                                      "</RED><INTENSITY>1</INTENSITY></LevelNode>");
        auto* lamp = new CLevelNodeLightPoint(*element, 3);
        lamp->SetParent(anchor);
        // The light checked below has to exist before the script call, so the lamp is instantiated
        // first.
        lamp->Instantiate(Zone().GetOctreeIndex());
        level->AddChild(lamp);
        lamps.push_back(lamp);
    }
    Run("dkSetLightsSc34(0.3)");
    for (const CLevelNodeLightPoint* lamp : lamps)
    {
        EXPECT_EQ(lamp->GetIntensity(), 0.3f);
        ASSERT_NE(lamp->GetLight(), nullptr);
        // The intensity travels as the fourth component of the colour, in the light and again in
        // its material. For 0.3 all three places must hold exactly the same float.
        EXPECT_EQ(lamp->GetLight()->GetColour().w, 0.3f);
        const Common::Vector4* colour = lamp->GetLight()->FindMaterialVec4("PLIGHT_COLOR");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->w, 0.3f);
        EXPECT_EQ(colour->x, lamp->GetColour().x);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    // The text does not stop the call: the lamps are still set, as the last check shows.
    Run("dkSetLightsSc34()");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSetLightsSc34: Bad arguments"});
    EXPECT_EQ(lamps[0]->GetIntensity(), 0.0f) << "a missing intensity reads 0";
}
} // namespace
