// Rooms, traps, potions, scenario items, props and hall lights: every field of records
// written field by field reads back through the manager, and room kinds find their sheets.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_HallLight.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Support/AssertCapture.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
constexpr int kStoredSkills = 515; // three more than the trap's table holds

// A room whose texts are "<key> <field number>".
CRecord Room(const std::string& key, const char* prefab, int32_t type)
{
    CRecord room(SheetClass_Room);
    // Field numbers start at 1 and are part of each text, so a value read into the wrong member
    // shows in the failure message where it came from. Field 4 is the exception and carries the
    // prefab path.
    for (int field = 1; field <= 10; ++field)
        room.Text(field == 4 ? std::string(prefab) : key + " " + std::to_string(field));
    // The room type takes number 11, so the next texts are numbered 12 and 13, for example
    // "room.kitchen 12". ExpectRoom has to skip the same number.
    room.Int(type).Text(key + " 12").Text(key + " 13");
    room.Int(1).Int(0).Int(1).Int(2); // the last flag stored as 2 reads as clear
    // Price, reputation type and reputation, then repair and build time. The fractions used in
    // these records are exact in binary, so the tests can compare floats with plain equality.
    room.Int(400).Int(3).Int(25).Float(12.5f).Float(30.0f);
    return room;
}

// One record for each class under test, plus a second room with an empty prefab. The order and
// type of the calls are the record layout, so a field added to a sheet class needs its value at
// the same place here.
std::vector<SheetTool::SheetRecord> DungeonStockSheets()
{
    CRecord trap(SheetClass_Trap);
    trap.Text("trap.spikes").Int(1).Int(2).Int(4).Int(3).Float(2.5f).Int(1);
    trap.Text("spikes_img").Text("spikes_button").Text("prefabs/spikes.xml").Text("OnSpikes");
    // The skill table is stored as a count followed by that many names, so the loop must write
    // exactly this number.
    trap.Int(kStoredSkills);
    // Slot 1 gets an empty name to show that a missing skill still takes a place in the table and
    // does not shift the ones after it.
    for (int i = 0; i < kStoredSkills; ++i)
        trap.Text(i == 1 ? "" : "bleed.skill");

    return {
        Room("room.kitchen", "rooms/kitchen.xml", 4).As("kitchen.room"),
        Room("room.prison", "", 7).As("prison.room"),
        trap.As("spikes.trap"),
        CRecord(SheetClass_Potion)
            .Text("potion.heal")
            .Int(2)
            .Text("heal_ready")
            .Text("heal_recipe")
            .Text("heal_img")
            .Text("heal.skill")
            .As("heal.potion"),
        CRecord(SheetClass_ScenarioCraft)
            .Text("craft.bomb")
            .Text("bomb_button")
            .Int(3)
            .Text("bomb_img")
            .Text("UnlockBomb")
            .As("bomb.scenariocraft"),
        CRecord(SheetClass_Prop)
            .Text("prop one")
            .Text("prop two")
            .Text("props/flag.xml")
            .Int(300)
            .Int(-7)
            .Int(2)
            .As("KOTHFlag.dungeonprop"),
        CRecord(SheetClass_HallLight)
            .Text("light one")
            .Int(1)
            .Int(0)
            .Text("lights/torch.xml")
            .Float(-45.5f)
            .As("torch.halllight"),
    };
}

// Adds the room check to the shared sheet fixture, whose manager and log the tests use as
// m_manager and m_log.
class DungeonStockSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    // Shared by both rooms, so the values not passed in are those that Room writes for every room.
    // The function returns void because ASSERT_NE leaves it on failure, which also keeps a null
    // room from being dereferenced.
    void ExpectRoom(const char* sheet, const std::string& key, const char* prefab, int32_t type)
    {
        auto* room = Get<CDataSheet_Room>(sheet);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetSheetClassId(), 21);
        // Listed in record order, not by member name, because the loop derives the expected field
        // number from the position in this array.
        const CSheetText* texts[] = {
            &room->Name,        &room->Text2,        &room->SkillName,       &room->PrefabFile,
            &room->DecalValid,  &room->DecalInvalid, &room->DecalRestricted, &room->DecalBuild,
            &room->ButtonImage, &room->Text10,       &room->Text11,          &room->Text12};
        for (int i = 0; i < 12; ++i)
        {
            // Index 9 is field 10, but index 10 is field 12 and index 11 is field 13, since the
            // integer room type is field 11.
            const int field = i < 10 ? i + 1 : i + 2; // the kind lies between texts 10 and 11
            const std::string expected = field == 4 ? std::string(prefab) : key + " " + std::to_string(field);
            EXPECT_EQ(texts[i]->Get(), expected) << field;
        }
        EXPECT_EQ(room->RoomType, type);
        // The flags were stored as 1, 0, 1 and 2. Highlight being set and HasGauge clear shows
        // that only 1 counts as true, not just any value other than zero.
        EXPECT_TRUE(room->WorkerRequired);
        EXPECT_FALSE(room->WorkerIsUser);
        EXPECT_TRUE(room->Highlight);
        EXPECT_FALSE(room->HasGauge);
        EXPECT_EQ(room->Price, 400);
        EXPECT_EQ(room->ReputationType, 3);
        EXPECT_EQ(room->Reputation, 25);
        EXPECT_EQ(room->RepairTime, 12.5f);
        EXPECT_EQ(room->BuildTime, 30.0f);
    }
};

// Writes the records, then reads each through the manager and compares it member by member.
// Neighbouring fields mostly hold different values, so two that were swapped would be noticed.
TEST_F(DungeonStockSheetsTest, EveryFieldReadsBackInItsPlace)
{
    Load(DungeonStockSheets());
    // Begins after Load, so the count checked for the trap covers only what is raised while sheets
    // are looked up.
    Common::CAssertCapture asserts;
    RunChecks({
        {"kitchen.room", [&] { ExpectRoom("kitchen.room", "room.kitchen", "rooms/kitchen.xml", 4); }},
        {"prison.room", [&] { ExpectRoom("prison.room", "room.prison", "", 7); }},
        {"spikes.trap",
         [&]
         {
             auto* trap = Get<CDataSheet_Trap>("spikes.trap");
             ASSERT_NE(trap, nullptr);
             EXPECT_EQ(trap->GetSheetClassId(), 22);
             EXPECT_STREQ(trap->Name.Get(), "trap.spikes");
             EXPECT_EQ(trap->TrapType, 1);
             EXPECT_EQ(trap->Visibility, 2);
             EXPECT_EQ(trap->Targets, 4);
             EXPECT_EQ(trap->Uses, 3);
             EXPECT_EQ(trap->Cooldown, 2.5f);
             EXPECT_EQ(trap->MenuSlot, 1);
             EXPECT_STREQ(trap->Image.Get(), "spikes_img");
             EXPECT_STREQ(trap->ButtonImage.Get(), "spikes_button");
             EXPECT_STREQ(trap->ModelFile.Get(), "prefabs/spikes.xml");
             EXPECT_STREQ(trap->TriggerFunction.Get(), "OnSpikes");
             // The table keeps its first 512 skills, each dropped one asserted.
             EXPECT_EQ(trap->Skills.Capacity(), 512);
             // An ASSERT, so that the entries up to index 511 are known to exist before GetBase is
             // called on them.
             ASSERT_EQ(trap->Skills.Count(), 512);
             // 515 stored minus 512 kept makes three assertions. The total runs from the start of
             // the capture, so an assertion raised by a sheet checked earlier would also upset it.
             EXPECT_EQ(asserts.Count(), static_cast<size_t>(kStoredSkills - 512));
             EXPECT_TRUE(asserts.Contains("Cannot add more elements"));
             EXPECT_EQ(trap->Skills.ClassId(), SheetClass_Skill);
             EXPECT_EQ(trap->Skills.GetBase(0), Resolve("bleed.skill", SheetClass_Skill));
             // The empty name gives a null entry that still counts towards the 512. Index 511 is
             // therefore the 512th stored name, which is a real skill.
             EXPECT_EQ(trap->Skills.GetBase(1), nullptr);
             EXPECT_EQ(trap->Skills.GetBase(511), Resolve("bleed.skill", SheetClass_Skill));
         }},
        {"heal.potion",
         [&]
         {
             auto* potion = Get<CDataSheet_Potion>("heal.potion");
             ASSERT_NE(potion, nullptr);
             EXPECT_EQ(potion->GetSheetClassId(), 23);
             EXPECT_STREQ(potion->Name.Get(), "potion.heal");
             EXPECT_EQ(potion->PotionType, 2);
             EXPECT_STREQ(potion->ReadyImage.Get(), "heal_ready");
             EXPECT_STREQ(potion->RecipeImage.Get(), "heal_recipe");
             EXPECT_STREQ(potion->Image.Get(), "heal_img");
             // A single reference, compared with the object that the same name resolves to for the
             // skill class.
             EXPECT_EQ(potion->Skill.Base(), Resolve("heal.skill", SheetClass_Skill));
         }},
        {"bomb.scenariocraft",
         [&]
         {
             auto* craft = Get<CDataSheet_ScenarioCraft>("bomb.scenariocraft");
             ASSERT_NE(craft, nullptr);
             EXPECT_EQ(craft->GetSheetClassId(), 24);
             EXPECT_STREQ(craft->Name.Get(), "craft.bomb");
             EXPECT_STREQ(craft->ButtonImage.Get(), "bomb_button");
             EXPECT_EQ(craft->MenuSlot, 3);
             EXPECT_STREQ(craft->Image.Get(), "bomb_img");
             EXPECT_STREQ(craft->UnlockFunction.Get(), "UnlockBomb");
         }},
        {"KOTHFlag.dungeonprop",
         [&]
         {
             auto* prop = Get<CDataSheet_Prop>("KOTHFlag.dungeonprop");
             ASSERT_NE(prop, nullptr);
             EXPECT_EQ(prop->GetSheetClassId(), 46);
             EXPECT_STREQ(prop->Text1.Get(), "prop one");
             EXPECT_STREQ(prop->Text2.Get(), "prop two");
             EXPECT_STREQ(prop->ModelFile.Get(), "props/flag.xml");
             EXPECT_EQ(prop->HitPoints, 300);
             // The negative value shows that the integer keeps its sign on the way through the
             // record.
             EXPECT_EQ(prop->Integer2, -7);
             EXPECT_EQ(prop->PropKind, 2);
         }},
        {"torch.halllight",
         [&]
         {
             auto* light = Get<CDataSheet_HallLight>("torch.halllight");
             ASSERT_NE(light, nullptr);
             EXPECT_EQ(light->GetSheetClassId(), 58);
             EXPECT_STREQ(light->Text1.Get(), "light one");
             EXPECT_TRUE(light->Vestibule);
             EXPECT_FALSE(light->FirstStyle);
             EXPECT_STREQ(light->ModelFile.Get(), "lights/torch.xml");
             EXPECT_EQ(light->WallOffset, -45.5f);
         }},
    });
    // Reading past the end of a record does not fail but leaves defaults and logs this line. Its
    // absence shows that the records above supply as many fields as their classes read.
    EXPECT_FALSE(m_log.Contains("is shorter than its fields"));
}

// First checks the mapping from kind to sheet name, which needs no database, and then the lookup
// that combines this name with the manager.
TEST_F(DungeonStockSheetsTest, RoomKindsNameTheirSheets)
{
    // Kinds 14 and 15 are left out because they have no sheet name; the numbering continues at 16.
    const std::vector<std::pair<int32_t, const char*>> kinds = {
        {1, "nursery.room"},     {2, "cult.room"},           {3, "dive.room"},       {4, "kitchen.room"},
        {5, "monster_den.room"}, {6, "fungi_farm.room"},     {7, "prison.room"},     {8, "stockroom.room"},
        {9, "treasury.room"},    {10, "training_room.room"}, {11, "workshop.room"},  {12, "arcanium.room"},
        {13, "brewery.room"},    {16, "screamatorium.room"}, {17, "extractor.room"}, {18, "sacrifice.room"},
    };
    Common::CAssertCapture asserts;
    for (const auto& [kind, name] : kinds)
        EXPECT_STREQ(RoomSheetName(kind), name) << kind;
    EXPECT_EQ(asserts.Count(), 0u);
    // The gap 14 and 15, the values just outside both ends, 0 and 19, and a negative one.
    for (int32_t kind : {0, 14, 15, 19, -1})
    {
        // Cleared for each kind so that the comparison can demand exactly one message, not merely
        // find it among earlier ones.
        asserts.Clear();
        EXPECT_EQ(RoomSheetName(kind), nullptr) << kind;
        EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Enum not switched"}) << kind;
    }

    Load(DungeonStockSheets());
    EXPECT_EQ(GetRoomSheetByType(&m_manager, 4), Get<CDataSheet_Room>("kitchen.room"));
    // Needed beside the previous check, which would also hold if both lookups returned null.
    EXPECT_NE(GetRoomSheetByType(&m_manager, 4), nullptr);
    // Kind 1 has a name, "nursery.room", but no such record was loaded. Kind 14 fails one step
    // earlier, as it has no name to look up.
    EXPECT_EQ(GetRoomSheetByType(&m_manager, 1), nullptr); // no nursery sheet
    EXPECT_EQ(GetRoomSheetByType(&m_manager, 14), nullptr);
    EXPECT_EQ(GetRoomSheetByType(nullptr, 4), nullptr);
}
} // namespace
