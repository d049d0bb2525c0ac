// The raid zone: its set-up messages and first raid dungeon, its start function, its gateway
// answers and its saved body with the two 64-byte names and the point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Dungeon/ActorRaidZone.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SessionTest::CSessionTest;

namespace
{
using Bytes = std::vector<uint8_t>;

// These tests set up raid zones directly on the fixture's world and compare their answers with the
// raid sheets. For the saved form, a zone is written through the serializer into memory, the end
// of the bytes is compared with a body built by hand, and a second zone reads the bytes back.
// Reported messages gather in m_asserts and logged ones in m_log, so tests that loop over cases
// clear the one they check before each case.
class RaidZoneTest : public CSessionTest
{
protected:
    const CDataSheet_Raid* Raid(const char* name) { return GetSheet<CDataSheet_Raid>(&m_manager, name); }

    Bytes Write(CActorRaidZone& zone)
    {
        // The stream has to be switched to reading before its size is taken and its bytes are read
        // back. The bytes include all that the serializer writes for the root, not only the zone's
        // own fields.
        ZorRenderer::IOSTreamMemory stream;
        stream.OpenWrite(nullptr);
        ZorRenderer::SerializationManager manager;
        EXPECT_TRUE(manager.SerializeRoot(zone, &stream));
        stream.SwitchToReading();
        Bytes bytes(static_cast<size_t>(stream.GetSize()));
        if (!bytes.empty())
            stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
    // The bytes are taken by value because the stream works directly on this memory. The copy
    // lives until the call ends, which covers the whole read.
    bool Read(CActorRaidZone& zone, Bytes bytes)
    {
        ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false,
                                                   true);
        ZorRenderer::SerializationManager manager;
        return manager.SerializeRoot(zone, &stream);
    }
    // The 132 bytes that end a raid zone's body: two 64-byte names and the point id.
    static Bytes Tail(const std::string& raid, const std::string& raidDungeon, int32_t point)
    {
        // The raid's name starts at byte 0, the raid dungeon's at 64 and the point at 128, lowest
        // byte first, so point 6 ends the body as 6, 0, 0, 0. Names are padded with zeros. The
        // copies are not checked for length, so a name passed here must fit its 64 bytes.
        Bytes bytes(132, 0);
        std::memcpy(bytes.data(), raid.data(), raid.size());
        std::memcpy(bytes.data() + 64, raidDungeon.data(), raidDungeon.size());
        for (int i = 0; i < 4; ++i)
            bytes[128 + static_cast<size_t>(i)] =
                static_cast<uint8_t>(static_cast<uint32_t>(point) >> (8 * i));
        return bytes;
    }
    // A body shorter than the count gives an empty result, so the comparison fails cleanly instead
    // of reading from before the start.
    static Bytes LastBytes(const Bytes& bytes, size_t count)
    {
        return count <= bytes.size() ? Bytes(bytes.end() - static_cast<long>(count), bytes.end()) : Bytes();
    }
};

TEST_F(RaidZoneTest, InitTakesTheRaidsFirstDungeonAndReportsMissingSheetsAndPoints)
{
    InitWorld();
    const CDataSheet_Raid* crypt = Raid("Crypt.raid");
    ASSERT_NE(crypt, nullptr);
    // Points 1 and 2 pass, while 0 and -1 are reported. When both things are wrong, the missing
    // sheets are reported before the point.
    const struct
    {
        const char* raid;
        int32_t point;
        std::vector<std::string> asserts;
        bool hasDungeon;
    } cases[] = {
        {"Crypt.raid", 2, {}, true},
        {"Crypt.raid", 0, {"Id of World Map point is not valid"}, true},
        {nullptr, -1, {"Both pointers are NULL", "Id of World Map point is not valid"}, false},
        // A raid without dungeons: its empty list answers nothing.
        {"Mushroom.raid", 1, {"Position out of Range"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raid ? c.raid : "no raid");
        m_asserts.Clear();
        CActorRaidZone zone(World());
        const CDataSheet_Raid* raid = c.raid ? Raid(c.raid) : nullptr;
        // Init answers true in every row, even when it has reported something, so its result does
        // not tell a caller that a sheet or point was missing.
        EXPECT_TRUE(zone.Init(raid, 3, nullptr, c.point));
        EXPECT_EQ(m_asserts.Messages(), c.asserts);
        EXPECT_EQ(zone.GetIndex(), 3);
        EXPECT_EQ(zone.GetTeam(), 0);
        // A point that was reported as not valid is stored unchanged.
        EXPECT_EQ(zone.GetPointId(), c.point);
        EXPECT_EQ(zone.GetRaid(), raid);
        EXPECT_EQ(zone.GetColour(), World().GetPlayerColor(0));
        if (c.hasDungeon)
        {
            EXPECT_EQ(zone.GetRaidDungeon(), crypt->RaidDungeons.GetAt(0));
            // The crypt's dungeon sheet turns the ground by 180 degrees.
            EXPECT_EQ(zone.GetRotationDegrees(), 180);
            EXPECT_NE(zone.GetGround(), nullptr);
        }
        else
        {
            EXPECT_EQ(zone.GetRaidDungeon(), nullptr);
        }
    }
}

TEST_F(RaidZoneTest, FirstSlotOfAListWithoutCapacityIsReported)
{
    // A list with no capacity gives a different message from one that has capacity but no entries,
    // which is the Mushroom raid's case above.
    const TSheetRecords<CDataSheet_RaidDungeon> none(0);
    EXPECT_EQ(GetFirstSlot(none), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Position out of Max Range"});
}

TEST_F(RaidZoneTest, StartRunsTheRaidDungeonsFunctionOrRaidWithIndexAndPoint)
{
    InitWorld();
    CDataSheet_RaidDungeon named;
    // The 9 is the length of the name, which Assign takes along with the text.
    named.StartFunction.Assign("RaidRuins", 9);
    CDataSheet_RaidDungeon unnamed;
    // Only a raid dungeon that names a start function changes what is run. One without a name, the
    // crypt's own first dungeon, and no dungeon at all each fall back to Raid.
    const struct
    {
        const CDataSheet_Raid* raid;
        const CDataSheet_RaidDungeon* raidDungeon;
        int32_t point;
        std::string script;
    } cases[] = {
        {Raid("Crypt.raid"), nullptr, 2, "Raid 5 2"},
        {nullptr, &unnamed, 4, "Raid 5 4"},
        {nullptr, &named, 7, "RaidRuins 5 7"},
        {nullptr, nullptr, 1, "Raid 5 1"},
    };
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""), &m_host);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // The recorder is shared by all rows, so it is emptied before each zone starts.
        scripts.ClearRecorded();
        CActorRaidZone zone(World());
        zone.Init(c.raid, 5, c.raidDungeon, c.point);
        EXPECT_TRUE(zone.Start());
        EXPECT_EQ(scripts.Recorded(), c.script);
        // The start script ran as a child of the zone's root coroutine.
        ASSERT_NE(zone.GetRootCoroutine(), nullptr);
        ASSERT_EQ(zone.GetRootCoroutine()->GetChildren().Count(), 1);
        // The function's name is the part before the first space, so "RaidRuins 5 7" gives
        // "RaidRuins".
        EXPECT_STREQ(zone.GetRootCoroutine()->GetChildren()[0]->GetName(),
                     c.script.substr(0, c.script.find(' ')).c_str());
    }
}

TEST_F(RaidZoneTest, GatewaySlotsAnswerTheSheetsCellAndFalse)
{
    InitWorld();
    CActorRaidZone zone(World());
    zone.Init(Raid("Crypt.raid"), 3, nullptr, 1);
    // The cell does not depend on the target: 130 comes back for each of them, although
    // HasGatewayTo answers false for the same numbers below.
    for (int32_t target : {0, 1, 2})
        EXPECT_EQ(zone.GetGatewayCell(target), 130) << target;
    for (int32_t dungeon : {-1, 0, 1, 2, 4})
    {
        EXPECT_FALSE(zone.HasGatewayTo(dungeon)) << dungeon;
        EXPECT_FALSE(zone.CharacterCanChangeDungeon(nullptr, dungeon)) << dungeon;
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    // Setting a gateway room is reported and changes nothing, so the cell is still 130. The check
    // for no messages has to come before this call.
    zone.SetGatewayRoom(12);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"pure virtual"});
    EXPECT_EQ(zone.GetGatewayCell(0), 130);

    // A zone that was never given a raid answers cell 0 and point -1 and does not need Init to be
    // asked.
    CActorRaidZone bare(World());
    EXPECT_EQ(bare.GetGatewayCell(0), 0);
    EXPECT_EQ(bare.GetPointId(), -1);
}

TEST_F(RaidZoneTest, SavedWithoutARaidDungeonNameReadsBackTheRaidsFirst)
{
    InitWorld();
    const CDataSheet_Raid* crypt = Raid("Crypt.raid");
    ASSERT_NE(crypt, nullptr);
    CActorRaidZone zone(World());
    zone.Init(crypt, 3, nullptr, 6);
    const Bytes bytes = Write(zone);
    // The raid dungeon is a record of the raid without a name of its own.
    EXPECT_EQ(LastBytes(bytes, 132), Tail("Crypt.raid", "", 6));

    CActorRaidZone read(World());
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read.GetRaid(), crypt);
    // The empty name in the body makes the reading zone take the raid's first dungeon, which is
    // the same record the saved zone had.
    EXPECT_EQ(read.GetRaidDungeon(), crypt->RaidDungeons.GetAt(0));
    EXPECT_EQ(read.GetPointId(), 6);
    EXPECT_EQ(read.GetIndex(), 3);
}

TEST_F(RaidZoneTest, NamedRaidDungeonIsLookedUpAndUnknownNamesReadAsNull)
{
    InitWorld();
    CDataSheet_RaidDungeon named;
    named.SetName("Nowhere.raiddungeon");
    CActorRaidZone zone(World());
    // A raid dungeon passed to Init is used in place of the raid's first one, so its name is the
    // one written.
    zone.Init(Raid("Crypt.raid"), 3, &named, 2);
    const Bytes bytes = Write(zone);
    EXPECT_EQ(LastBytes(bytes, 132), Tail("Crypt.raid", "Nowhere.raiddungeon", 2));

    CActorRaidZone read(World());
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_NE(read.GetRaid(), nullptr);
    // A name that no sheet has reads as null. It does not fall back to the raid's first dungeon,
    // as an empty name does.
    EXPECT_EQ(read.GetRaidDungeon(), nullptr);
}

TEST_F(RaidZoneTest, NamesOfSixtyFourCharactersOrMoreAreCutAndLogged)
{
    InitWorld();
    const struct
    {
        // A field of 64 bytes keeps 63 characters and a closing zero. So 63 fits, while 64 and 127
        // are both cut to 63 and logged.
        size_t length;
        bool logged;
    } cases[] = {{63, false}, {64, true}, {127, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        m_log.Clear();
        const std::string name(c.length, 'r');
        CDataSheet_Raid raid;
        // The sheet is not known to the manager, which is enough here because only its name is
        // written and nothing is read back.
        raid.SetName(name.c_str());
        CActorRaidZone zone(World());
        zone.Init(&raid, 3, nullptr, 2);
        const Bytes bytes = Write(zone);
        EXPECT_EQ(LastBytes(bytes, 132), Tail(name.substr(0, 63), "", 2));
        EXPECT_EQ(m_log.Contains("Raid zone sheet name too long to be saved"), c.logged);
    }
}

TEST_F(RaidZoneTest, ATruncatedBodyFailsTheRead)
{
    InitWorld();
    CActorRaidZone zone(World());
    zone.Init(Raid("Crypt.raid"), 3, nullptr, 6);
    Bytes bytes = Write(zone);
    // This takes three of the point's four bytes and leaves both names whole. The read still
    // fails, and the raid stays null although its name was complete.
    bytes.resize(bytes.size() - 3);
    CActorRaidZone read(World());
    EXPECT_FALSE(Read(read, bytes));
    EXPECT_EQ(read.GetRaid(), nullptr);
}
} // namespace
