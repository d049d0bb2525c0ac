// Scenarios, dungeons, drops, raids and world maps: every field of records written field by
// field reads back through the manager, with member and table sub-records and references.
#include <gtest/gtest.h>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_Drop.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_WorldMap.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// Writes scenario, raid, map, dungeon and clan sheets value by value and checks what the manager
// makes of them. WorldSheets composes the records from Drops, Dungeon and RaidBody, each matched
// by an Expect helper that compares the same values in the loaded objects. The layouts nest: a
// raid or dungeon can be a sheet of its own or an entry inside another sheet, where a present flag
// comes before it. The test loads the whole set first, because the scenario refers to the map, a
// clan and a raid by name.
struct DropValues
{
    int32_t item;
    int32_t amount;
    int32_t weight;
};

// A table of drops, each with its present flag.
CRecord& Drops(CRecord& record, const std::vector<DropValues>& drops)
{
    // An empty list is written as a lone 0. One drop such as {1, 20, 5} becomes 1, 1, 1, 20, 5:
    // the count, the present flag, then item, amount and weight.
    record.Int(static_cast<int32_t>(drops.size()));
    for (const DropValues& drop : drops)
        record.Int(1).Int(drop.item).Int(drop.amount).Int(drop.weight);
    return record;
}

// Writes only the body of a dungeon. The caller puts a present flag before it when the dungeon
// lies inside a scenario, and none when it is a sheet of its own, as for cave.dungeon.
CRecord& Dungeon(CRecord& record, const char* level, int32_t x, int32_t y, int32_t rotation)
{
    return record.Text(level).Int(x).Int(y).Int(rotation);
}

// The full raid layout: the body of a raid sheet and of a world map's raid entry.
CRecord& RaidBody(CRecord& record, const char* tooltip, const char* icon, int32_t type, int32_t difficulty)
{
    // The fixed 6 is the frame. It and all values below that are not parameters are repeated in
    // ExpectRaid, so both have to change together.
    record.Text(tooltip).Text(icon).Int(type).Int(difficulty).Int(6).Text("KOTHFlag.dungeonprop");
    // Three drop tables follow in the order easy, medium, hard. Their sizes 1, 2 and 0 differ, so
    // tables read in the wrong order would fail on the count.
    Drops(record, {{1, 20, 5}});
    Drops(record, {{1, 40, 3}, {2, 10, 7}});
    Drops(record, {});
    record.Int(2);
    // Each raid dungeon starts with its present flag, then the start function, the name of a
    // dungeon sheet and the gateway, enemy and prop cells. The dungeon is a reference by name
    // here, unlike the dungeons written into a scenario.
    record.Int(1).Text("").Text("cave.dungeon").Int(130).Int(131).Int(132);
    record.Float(10.5f).Float(-20.25f).Float(800.0f).Float(12.0f).Float(-3.5f).Float(0.75f);
    // No record is called gone.dungeon, so this entry exists but its dungeon reference has to come
    // back as null.
    record.Int(1).Text("RaidBoss").Text("gone.dungeon").Int(1).Int(2).Int(3);
    record.Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
    return record;
}

std::vector<SheetTool::SheetRecord> WorldSheets()
{
    CRecord scenario(SheetClass_Scenario);
    scenario.Text("Bleeding Hills 3").Int(2).Text("scenario.hills").Text("loading.hills").Text("text four");
    scenario.Text("hills").Text("scripts/hills.lua").Int(4).Int(1).Int(2).Int(1);
    // The present flag is written while the argument is evaluated, so it lands before the
    // dungeon's own values.
    Dungeon(scenario.Int(1), "levels/main.xml", -1200, 3400, 90);
    scenario.Int(4).Int(2).Int(2);
    // The count of 3 includes the absent entry, while the loaded table holds 2. The reader has to
    // use up the lone 0 of that entry, or the south dungeon would be read from the wrong place.
    scenario.Int(3);
    Dungeon(scenario.Int(1), "levels/north.xml", 100, 200, 180);
    scenario.Int(0); // an absent dungeon takes no slot
    Dungeon(scenario.Int(1), "levels/south.xml", -100, -200, 270);
    scenario.Int(100);
    Drops(scenario, {{1, 5, 60}, {2, 7, 40}});
    Drops(scenario, {{3, 1, 100}});
    Drops(scenario, {});
    // These weights add up to 90 and not to the 100 written as DropTotal. The test compares the
    // stored numbers and no sums, so the two need not agree.
    Drops(scenario, {{4, 2, 30}, {5, 3, 30}, {6, 4, 30}});
    scenario.Text("World.worldmap");
    scenario.Int(2).Text("Small.clan").Text("gone.clan");
    scenario.Int(2).Text("Mushroom.raid").Text("World.worldmap"); // the second names another class

    CRecord plain(SheetClass_Scenario);
    plain.Text("Skirmish").Int(0).Text("").Text("").Text("").Text("").Text("").Int(6).Int(0).Int(0).Int(0);
    plain.Int(0); // no main dungeon: the player counts follow at once
    // After 8, 2 and 1 for the players and teams come six zeros: the number of dungeons, the drop
    // total and the four drop tables.
    plain.Int(8).Int(2).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Text("").Int(0).Int(0);

    CRecord map(SheetClass_WorldMap);
    map.Text("models/worldmap.mdl").Float(0.5f).Float(0.25f).Float(0.5f).Float(1.0f);
    map.Text("worldmap/ground").Text("").Int(1);
    // The raid lies inside the map, so the flag goes before its body; the raid sheet further down
    // writes the same body without one.
    RaidBody(map.Int(1), "wm.raid_tip", "cave", 3, 1);

    CRecord cave(SheetClass_DungeonInfo);
    Dungeon(cave, "levels/cave.xml", 50, -60, 45);

    CRecord raid(SheetClass_Raid);
    RaidBody(raid, "wm.mushroom", "", 4, 3);

    return {
        scenario.As("hills.scenario"), plain.As("skirmish.scenario"),
        map.As("World.worldmap"),      raid.As("Mushroom.raid"),
        cave.As("cave.dungeon"),       CRecord(SheetClass_Clan).Text("").Text("").As("Small.clan"),
    };
}

// Takes a pointer so that it can check a dungeon held as a member, an entry of a table and a sheet
// found by name alike.
void ExpectDungeon(const CDataSheet_DungeonInfo* dungeon, const char* level, int32_t x, int32_t y,
                   int32_t rotation)
{
    ASSERT_NE(dungeon, nullptr);
    EXPECT_EQ(dungeon->GetSheetClassId(), 47);
    EXPECT_STREQ(dungeon->LevelFile.Get(), level);
    EXPECT_EQ(dungeon->PositionX, x);
    EXPECT_EQ(dungeon->PositionY, y);
    EXPECT_EQ(dungeon->Rotation, rotation);
}

// Order matters: entry i of the table has to match entry i of the expected list.
void ExpectDrops(const TSheetRecords<CDataSheet_Drop>& table, const std::vector<DropValues>& expected)
{
    EXPECT_EQ(table.Capacity(), 256);
    ASSERT_EQ(table.Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const CDataSheet_Drop* drop = table.GetAt(static_cast<int>(i));
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->GetSheetClassId(), 48);
        // The index is added to the message, since the same line runs for every drop.
        EXPECT_EQ(drop->Item, expected[i].item) << i;
        EXPECT_EQ(drop->Amount, expected[i].amount) << i;
        EXPECT_EQ(drop->Weight, expected[i].weight) << i;
    }
}

class WorldSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    // A raid written by RaidBody with this tooltip, icon, type and difficulty.
    void ExpectRaid(CDataSheet_Raid* raid, const char* tooltip, const char* icon, const char* shownIcon,
                    int32_t type, int32_t difficulty)
    {
        ASSERT_NE(raid, nullptr);
        EXPECT_EQ(raid->GetSheetClassId(), 53);
        EXPECT_STREQ(raid->Tooltip.Get(), tooltip);
        EXPECT_STREQ(raid->Icon.Get(), icon);
        // The shown icon is a separate parameter because GetIcon may return another text than the
        // stored one: the map's raid expects cave for both, Mushroom.raid expects mission.
        EXPECT_STREQ(raid->GetIcon(), shownIcon);
        EXPECT_EQ(raid->RaidType, type);
        EXPECT_EQ(raid->Difficulty, difficulty);
        EXPECT_EQ(raid->Frame, 6);
        // WorldSheets has no record of this name, so the reference is compared with whatever
        // Resolve gives for the same name and class, without claiming what that is.
        EXPECT_EQ(raid->Prop.Base(), Resolve("KOTHFlag.dungeonprop", SheetClass_Prop));
        ExpectDrops(raid->EasyDrops, {{1, 20, 5}});
        ExpectDrops(raid->MediumDrops, {{1, 40, 3}, {2, 10, 7}});
        ExpectDrops(raid->HardDrops, {});
        // Addresses are compared, so GetDrops has to return the table inside the raid and not a
        // copy.
        EXPECT_EQ(raid->GetDrops(2), &raid->EasyDrops);
        EXPECT_EQ(raid->GetDrops(3), &raid->MediumDrops);
        EXPECT_EQ(raid->GetDrops(4), &raid->HardDrops);
        // The tables belong to the values 2 to 4; the neighbours 1 and 5 pin both ends of that
        // range, and a caller has to expect null outside it.
        EXPECT_EQ(raid->GetDrops(1), nullptr);
        EXPECT_EQ(raid->GetDrops(5), nullptr);

        ASSERT_EQ(raid->RaidDungeons.Count(), 2);
        const CDataSheet_RaidDungeon* first = raid->RaidDungeons.GetAt(0);
        EXPECT_EQ(first->GetSheetClassId(), 52);
        EXPECT_STREQ(first->StartFunction.Get(), "");
        EXPECT_STREQ(first->GetStartFunction(), "Raid");
        // Checked on its own, because the comparison with Get would also pass if both sides were
        // null.
        ASSERT_NE(first->Dungeon.Get(), nullptr);
        EXPECT_EQ(first->Dungeon.Get(), Get<CDataSheet_DungeonInfo>("cave.dungeon"));
        EXPECT_EQ(first->GatewayCell, 130);
        EXPECT_EQ(first->EnemyCell, 131);
        EXPECT_EQ(first->PropCell, 132);
        EXPECT_EQ(first->CameraX, 10.5f);
        EXPECT_EQ(first->CameraY, -20.25f);
        EXPECT_EQ(first->CameraZ, 800.0f);
        EXPECT_EQ(first->TargetX, 12.0f);
        EXPECT_EQ(first->TargetY, -3.5f);
        EXPECT_EQ(first->Number6, 0.75f);
        const CDataSheet_RaidDungeon* second = raid->RaidDungeons.GetAt(1);
        EXPECT_STREQ(second->GetStartFunction(), "RaidBoss");
        EXPECT_EQ(second->Dungeon.Get(), nullptr);
        // One sum stands for three fields: 1 + 2 + 3 = 6. It wouldn't notice swapped cells, which
        // the separate checks on the first entry do.
        EXPECT_EQ(second->GatewayCell + second->EnemyCell + second->PropCell, 6);
        // Samples the first, fifth and last of the six floats: 1 + 5 + 6 = 12, which floats hold
        // exactly, so an exact comparison works.
        EXPECT_EQ(second->CameraX + second->TargetY + second->Number6, 1.0f + 5.0f + 6.0f);
    }
};

TEST_F(WorldSheetsTest, EveryFieldReadsBackInItsPlace)
{
    Load(WorldSheets());
    RunChecks({
        {"hills.scenario",
         [&]
         {
             auto* scenario = Get<CDataSheet_Scenario>("hills.scenario");
             ASSERT_NE(scenario, nullptr);
             EXPECT_EQ(scenario->GetSheetClassId(), 49);
             EXPECT_STREQ(scenario->Title.Get(), "Bleeding Hills 3");
             EXPECT_EQ(scenario->Chapter, 2);
             EXPECT_STREQ(scenario->Description.Get(), "scenario.hills");
             EXPECT_STREQ(scenario->LoadingText.Get(), "loading.hills");
             EXPECT_STREQ(scenario->Text4.Get(), "text four");
             EXPECT_STREQ(scenario->MapName.Get(), "hills");
             EXPECT_STREQ(scenario->ScriptFile.Get(), "scripts/hills.lua");
             EXPECT_EQ(scenario->ScenarioType, 4);
             EXPECT_TRUE(scenario->Flag1);
             // Flag1 is stored as 1 and reads as true, while 2 reads as false, so a flag is set by
             // 1 and not by any nonzero value.
             EXPECT_FALSE(scenario->Hidden); // stored as 2
             EXPECT_TRUE(scenario->NoCentralReverb);
             ExpectDungeon(&scenario->MainDungeon, "levels/main.xml", -1200, 3400, 90);
             EXPECT_STREQ(scenario->MainDungeon.GetName(), "");
             EXPECT_EQ(scenario->MaxPlayers, 4);
             EXPECT_EQ(scenario->MinPlayers, 2);
             EXPECT_EQ(scenario->Teams, 2);
             ASSERT_EQ(scenario->Dungeons.Count(), 2);
             EXPECT_EQ(scenario->Dungeons.Capacity(), 256);
             // The north and south dungeons are neighbours here although an absent one was written
             // between them, so an index in the table isn't the position in the record.
             ExpectDungeon(scenario->Dungeons.GetAt(0), "levels/north.xml", 100, 200, 180);
             ExpectDungeon(scenario->Dungeons.GetAt(1), "levels/south.xml", -100, -200, 270);
             EXPECT_EQ(scenario->DropTotal, 100);
             ExpectDrops(scenario->Drops, {{1, 5, 60}, {2, 7, 40}});
             ExpectDrops(scenario->AvatarDrops, {{3, 1, 100}});
             ExpectDrops(scenario->MonsterDrops, {});
             ExpectDrops(scenario->HeroDrops, {{4, 2, 30}, {5, 3, 30}, {6, 4, 30}});
             ASSERT_NE(scenario->WorldMap.Get(), nullptr);
             EXPECT_EQ(scenario->WorldMap.Get(), Get<CDataSheet_WorldMap>("World.worldmap"));
             ASSERT_EQ(scenario->Clans.Count(), 2);
             EXPECT_EQ(scenario->Clans.Capacity(), 512);
             EXPECT_EQ(scenario->Clans.GetAt(0), Get<CDataSheet_Clan>("Small.clan"));
             EXPECT_NE(scenario->Clans.GetAt(0), nullptr);
             // A reference without a record keeps its slot, unlike an absent sub-record, so the
             // count stays 2.
             EXPECT_EQ(scenario->Clans.GetAt(1), nullptr);
             ASSERT_EQ(scenario->Raids.Count(), 2);
             EXPECT_EQ(scenario->Raids.Capacity(), 512);
             EXPECT_EQ(scenario->Raids.GetAt(0), Get<CDataSheet_Raid>("Mushroom.raid"));
             EXPECT_NE(scenario->Raids.GetAt(0), nullptr);
             // World.worldmap does exist, but a raid list can't hold a map, so a name of the wrong
             // class ends as null just like an unknown one.
             EXPECT_EQ(scenario->Raids.GetAt(1), nullptr);
         }},
        {"skirmish.scenario",
         [&]
         {
             auto* scenario = Get<CDataSheet_Scenario>("skirmish.scenario");
             ASSERT_NE(scenario, nullptr);
             EXPECT_STREQ(scenario->Title.Get(), "Skirmish");
             EXPECT_STREQ(scenario->ScriptFile.Get(), "");
             EXPECT_EQ(scenario->ScenarioType, 6);
             EXPECT_FALSE(scenario->Flag1);
             // The main dungeon is a member and not a pointer, so it exists even when the record
             // marks it absent. Code has to look at its fields, which keep their defaults, to tell
             // the difference.
             EXPECT_EQ(scenario->MainDungeon.GetSheetClassId(), 47);
             EXPECT_TRUE(scenario->MainDungeon.LevelFile.IsNull());
             EXPECT_EQ(scenario->MainDungeon.PositionX, 0);
             EXPECT_EQ(scenario->MaxPlayers, 8);
             EXPECT_EQ(scenario->MinPlayers, 2);
             EXPECT_EQ(scenario->Teams, 1);
             EXPECT_EQ(scenario->Dungeons.Count(), 0);
             EXPECT_EQ(scenario->DropTotal, 0);
             EXPECT_EQ(scenario->HeroDrops.Count(), 0);
             EXPECT_FALSE(scenario->WorldMap);
             EXPECT_EQ(scenario->Clans.Count(), 0);
             EXPECT_EQ(scenario->Raids.Count(), 0);
         }},
        {"World.worldmap",
         [&]
         {
             auto* map = Get<CDataSheet_WorldMap>("World.worldmap");
             ASSERT_NE(map, nullptr);
             EXPECT_EQ(map->GetSheetClassId(), 54);
             EXPECT_STREQ(map->ModelFile.Get(), "models/worldmap.mdl");
             EXPECT_EQ(map->Number1, 0.5f);
             EXPECT_EQ(map->LightRed, 0.25f);
             EXPECT_EQ(map->LightGreen, 0.5f);
             EXPECT_EQ(map->LightBlue, 1.0f);
             EXPECT_STREQ(map->LevelFile.Get(), "worldmap/ground");
             EXPECT_STREQ(map->ExtraLevelFile.Get(), "");
             ASSERT_EQ(map->Raids.Count(), 1);
             EXPECT_EQ(map->Raids.Capacity(), 256);
             ExpectRaid(map->Raids.GetAt(0), "wm.raid_tip", "cave", "cave", 3, 1);
             EXPECT_STREQ(map->Raids.GetAt(0)->GetName(), "");
         }},
        {"Mushroom.raid",
         [&] { ExpectRaid(Get<CDataSheet_Raid>("Mushroom.raid"), "wm.mushroom", "", "mission", 4, 3); }},
        {"cave.dungeon",
         [&] { ExpectDungeon(Get<CDataSheet_DungeonInfo>("cave.dungeon"), "levels/cave.xml", 50, -60, 45); }},
    });
    // This check covers every class at once, so each record in WorldSheets has to be written in
    // full. A bare class id, as the unit sheets use for referenced sheets, could trip it.
    EXPECT_FALSE(m_log.Contains("is shorter than its fields"));
}
} // namespace
