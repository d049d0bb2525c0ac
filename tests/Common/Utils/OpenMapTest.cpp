// TOpenMap: adds and finds across growth, keeps the first value of a key, survives keys that
// all hash alike, and starts empty again after Clear.
#include <gtest/gtest.h>

#include <cstdint>

#include "Common/Utils/OpenMap.h"

namespace
{
struct SpreadHash
{
    size_t operator()(int64_t key) const { return Common::MixBits(uint64_t(key)); }
};
// Every key in one slot: each lookup walks the whole cluster.
struct OneSlotHash
{
    size_t operator()(int64_t) const { return 7; }
};

template <typename Hash> void ExpectAddsAndFinds(int count)
{
    Common::TOpenMap<int64_t, int32_t, Hash> map;
    for (int i = 0; i < count; ++i)
    {
        const auto [value, added] = map.FindOrAdd(int64_t(i) * 1000003, i);
        ASSERT_TRUE(added) << i;
        ASSERT_EQ(*value, i);
    }
    EXPECT_EQ(map.Count(), size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const auto [value, added] = map.FindOrAdd(int64_t(i) * 1000003, -1);
        EXPECT_FALSE(added) << i;
        EXPECT_EQ(*value, i) << "the first value stays";
        ASSERT_NE(map.Find(int64_t(i) * 1000003), nullptr);
    }
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_EQ(map.Find(-1000003), nullptr);
}
} // namespace

TEST(OpenMap, AddsAndFindsAcrossGrowth)
{
    ExpectAddsAndFinds<SpreadHash>(5000);
}

TEST(OpenMap, KeysThatAllCollideStillFindTheirValues)
{
    ExpectAddsAndFinds<OneSlotHash>(300);
}

TEST(OpenMap, ClearEmptiesAndTheMapIsUsedAgain)
{
    Common::TOpenMap<int64_t, int32_t, SpreadHash> map;
    EXPECT_EQ(map.Find(1), nullptr) << "an empty map finds nothing";
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 1; i <= 200; ++i)
            map.FindOrAdd(i + round, i * 10 + round);
        EXPECT_EQ(map.Count(), 200u);
        EXPECT_EQ(*map.Find(1 + round), 10 + round);
        map.Clear();
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(map.Find(1 + round), nullptr) << "nothing of the last round is left";
        EXPECT_TRUE(map.FindOrAdd(1 + round, 99).second);
        map.Clear();
    }
}
