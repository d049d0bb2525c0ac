// The drop table on a seeded generator: the weighted roll with one word per call, the drops of
// dead units by kind and dungeon, raid drops with their success event, the table filled from
// the sample scenario, and its saved piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Database/Sheets/DataSheet_Drop.h"
#include "Src/Session/SessionFixture.h"
#include "lauxlib.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
// The values a pack pushes, joined by commas.
std::string Pushed(CLuaParamsInts& pack)
{
    // An empty pack answers before a Lua state is opened, with the same empty text that the roll
    // test expects for a roll past the weights.
    if (pack.GetNumParams() == 0)
        return "";
    // The state is fresh, so its stack holds just what the pack pushes. Walking it from 1 to the
    // top gives the values in push order: a pack of 5 and 40 reads "5,40".
    lua_State* L = luaL_newstate();
    pack.Push(L);
    std::string text;
    for (int i = 1; i <= lua_gettop(L); ++i)
        text += (i > 1 ? "," : "") + std::to_string(lua_tointeger(L, i));
    lua_close(L);
    return text;
}

// The words drawn between two positions of a generator (a freshly seeded one stands at the end
// of its block: its first draw regenerates it).
int DrawsSince(int before, int after)
{
    // The index wraps within a block, so the difference is taken modulo the block size. From a
    // fresh seed (before = kWords) one draw leaves index 1 and gives 1, while no draw leaves
    // kWords and gives 0. A full block of draws would also read 0, so this suits small counts.
    const int words = Common::CRandom::kWords;
    return (after - before % words + words) % words;
}

// Fills the four lists with the same entries, whose weights 3, 0 and 3 add up to 6. The total is
// the caller's and does not follow from that sum: with 6 each roll hits an entry, with 10 four
// remainders of ten give no drop, and with 0 or less nothing is rolled.
SDropTable TwoEntries(int32_t total)
{
    SDropTable table;
    table.m_iTotalWeight = total;
    for (DropList* list : {&table.m_aDig, &table.m_aAvatar, &table.m_aMonster, &table.m_aHero})
    {
        list->Add(CRandomDrop{5, 40, 3});
        list->Add(CRandomDrop{1, 200, 0}); // never chosen
        list->Add(CRandomDrop{3, 7, 3});
    }
    return table;
}

class RandomDropTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
};

TEST_F(RandomDropTest, ARollDrawsOneWordAndWalksTheWeights)
{
    // With a total of 10, remainders 0 to 2 fall to the first entry and 3 to 5 to the third, as a
    // weight of 0 takes no remainder. Remainders 6 to 9 run past the list and give an empty pack.
    const SDropTable table = TwoEntries(10);
    std::vector<bool> seen(10, false);
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        // A second generator on the same seed foretells the word the roll will draw, so the
        // expected drop is known for each seed.
        Common::CRandom reference;
        reference.Seed(seed);
        const uint32_t r = reference.Rand32() % 10;
        seen[r] = true;
        Common::CRandom random;
        random.Seed(seed);
        CLuaParamsInts pack = RollRandomDrop(table.m_aDig, table, random);
        EXPECT_EQ(random.GetIndex(), reference.GetIndex()) << "one word per call";
        const std::string expected = r < 3 ? "5,40" : r < 6 ? "3,7" : "";
        EXPECT_EQ(Pushed(pack), expected) << "draw " << r;
    }
    // Guards the loop above: had some remainder never come up, its branch of the expectation would
    // have gone untested.
    for (uint32_t r = 0; r < 10; ++r)
        EXPECT_TRUE(seen[r]) << "no seed drew " << r;
}

TEST_F(RandomDropTest, ANothingTotalDrawsNothingAndAnswersTheEmptyPack)
{
    // Neither total can serve as the modulus of a roll, so the generator must stay where the seed
    // put it.
    for (int32_t total : {0, -5})
    {
        const SDropTable table = TwoEntries(total);
        Common::CRandom random;
        random.Seed(3);
        CLuaParamsInts pack = RollRandomDrop(table.m_aDig, table, random);
        EXPECT_EQ(pack.GetNumParams(), 0);
        EXPECT_EQ(DrawsSince(Common::CRandom::kWords, random.GetIndex()), 0) << total;
    }
}

TEST_F(RandomDropTest, ADeadUnitRollsTheListOfItsKindOutsideItsOwnDungeon)
{
    // The total equals the sum of the weights, so a roll that takes place cannot come out empty
    // and an empty pack means that no roll was made.
    SDropTable table = TwoEntries(6);
    // A first value of its own marks each list. The entry 3,7 is the same in all of them, which is
    // why the check below accepts it for each kind.
    table.m_aAvatar[0].m_iFirst = 11;
    table.m_aMonster[0].m_iFirst = 33;
    table.m_aHero[0].m_iFirst = 44;
    struct Case
    {
        int32_t kind;
        int8_t parent;
        int8_t current;
        int draws;
        int32_t first;
    };
    // Kind 1 rolls the avatar list, kinds 3, 6 and 7 the monster list and kind 4 the hero list.
    // Kinds 3 and 4 drop nothing when the parent and current dungeon are equal, and kinds 2 and 5
    // drop nothing even when they differ.
    const Case cases[] = {
        {1, 1, 0, 1, 11}, {3, 1, 0, 1, 33}, {6, 2, 0, 1, 33}, {7, 1, 2, 1, 33}, {4, 3, 1, 1, 44},
        {3, 1, 1, 0, 0},  {4, 2, 2, 0, 0},  {2, 1, 0, 0, 0},  {5, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        Common::CRandom random;
        random.Seed(1);
        CLuaParamsInts pack = DropItem(table, c.kind, c.parent, c.current, random);
        EXPECT_EQ(DrawsSince(Common::CRandom::kWords, random.GetIndex()), c.draws) << c.kind;
        if (c.draws)
        {
            const std::string pushed = Pushed(pack);
            EXPECT_TRUE(pushed == std::to_string(c.first) + ",40" || pushed == "3,7")
                << c.kind << " " << pushed;
        }
        else
            EXPECT_EQ(pack.GetNumParams(), 0) << c.kind;
    }
    Common::CRandom random;
    random.Seed(1);
    m_asserts.Clear();
    // Kind 8 is unknown to the switch: it asserts, yet still returns an empty pack without
    // drawing.
    EXPECT_EQ(DropItem(table, 8, 1, 0, random).GetNumParams(), 0);
    EXPECT_TRUE(m_asserts.Contains("DropItem:: case not in switch"));
    EXPECT_EQ(DrawsSince(Common::CRandom::kWords, random.GetIndex()), 0);
    EXPECT_EQ(DropItem(TwoEntries(0), 1, 1, 0, random).GetNumParams(), 0);
    EXPECT_EQ(DrawsSince(Common::CRandom::kWords, random.GetIndex()), 0) << "a total of 0 draws nothing";
}

TEST_F(RandomDropTest, ARaidRollsItsSheetsListAndAlwaysCountsItsSuccess)
{
    const SDropTable table = TwoEntries(10);
    struct Case
    {
        int32_t total;
        int32_t type;
        int32_t difficulty;
        int draws;
    };
    const Case cases[] = {{10, 4, 2, 1}, {10, 5, 3, 1}, {10, 6, 4, 1}, {10, 4, 9, 0},
                          {10, 3, 2, 0}, {0, 4, 2, 0},  {10, 1, 2, 0}};
    for (const Case& c : cases)
    {
        SDropTable rolled = table;
        rolled.m_iTotalWeight = c.total;
        m_host.m_kStats.clear();
        m_asserts.Clear();
        // The world's generator is not seeded again between cases, so each count starts from where
        // the last case left it.
        const int before = World().GetRandom().GetIndex();
        RaidDrop(rolled, World(), 1, c.type, c.difficulty);
        EXPECT_EQ(DrawsSince(before, World().GetRandom().GetIndex()), c.draws)
            << c.type << " " << c.difficulty;
        // The log is cleared for each case, so this holds one success event per raid, also for
        // those that roll nothing.
        EXPECT_EQ(m_host.m_kStats, std::vector<std::string>{"15,1,0,0"})
            << "RaidSucces for the parent dungeon";
        EXPECT_EQ(m_asserts.Contains("ERaidType case not in switch"), c.type == 1) << c.type;
    }
}

TEST_F(RandomDropTest, TheWorldsTableComesFromTheScenarioAndSavesItsWords)
{
    const SDropTable& table = World().GetDropTable();
    EXPECT_EQ(table.m_iTotalWeight, Scenario()->DropTotal);
    ASSERT_EQ(table.m_aDig.Count(), Scenario()->Drops.Count());
    ASSERT_EQ(table.m_aHero.Count(), Scenario()->HeroDrops.Count());
    if (table.m_aDig.Count() > 0)
    {
        EXPECT_EQ(table.m_aDig[0].m_iFirst, Scenario()->Drops.GetAt(0)->Item);
        EXPECT_EQ(table.m_aDig[0].m_iWeight, Scenario()->Drops.GetAt(0)->Weight);
    }

    // Gives the table the Serialize method that the byte helpers call; the one method serves both
    // writing and reading.
    struct SRoot
    {
        SDropTable m_table;
        void Serialize(ZorRenderer::Serializer s) { SerializeDropTable(m_table, s); }
    };
    SRoot root{TwoEntries(10)};
    root.m_table.m_aHero.Clear();
    const Bytes bytes = SerialTest::WriteBytes(root);
    // The total, then per list its count and node id and at once its entries' words.
    ASSERT_EQ(bytes.size(), 4u + 3 * (12 + 36) + 12);
    const Bytes words =
        SerialTest::Stream({{5, 4}, {40, 4}, {3, 4}, {1, 4}, {200, 4}, {0, 4}, {3, 4}, {7, 4}, {3, 4}});
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), SerialTest::Stream({{10, 4}}));
    for (size_t list = 0; list < 3; ++list)
    {
        // Each filled list takes 48 bytes: 4 of count, 8 of node id and 3 entries of 12. The lists
        // thus start at 4, 52 and 100, and their entries 12 bytes further on. The node ids are not
        // compared here.
        const auto head = bytes.begin() + long(4 + list * 48);
        EXPECT_EQ(Bytes(head, head + 4), SerialTest::Stream({{3, 4}})) << list;
        EXPECT_EQ(Bytes(head + 12, head + 48), words) << list;
    }
    EXPECT_EQ(Bytes(bytes.end() - 12, bytes.end()), Bytes(12, 0)) << "an empty list: count 0, no node";
    SRoot read;
    // An entry put in beforehand shows that reading an empty list clears what was there.
    read.m_table.m_aHero.Add(CRandomDrop{9, 9, 9});
    ASSERT_TRUE(SerialTest::ReadBytes(read, bytes));
    EXPECT_EQ(read.m_table.m_iTotalWeight, 10);
    EXPECT_EQ(read.m_table.m_aMonster.Count(), 3);
    EXPECT_EQ(read.m_table.m_aMonster.Capacity(), 3);
    EXPECT_EQ(read.m_table.m_aHero.Count(), 0) << "a read replaces the lists";
    EXPECT_EQ(SerialTest::WriteBytes(read), bytes);
    Bytes cut = bytes;
    // One byte less cuts into the node id of the last, empty list, and the read must report
    // failure.
    cut.pop_back();
    EXPECT_FALSE(SerialTest::ReadBytes(read, cut));
}
} // namespace
