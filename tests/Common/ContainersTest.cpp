/*
 * Drives the container templates through their public calls and compares counts, capacities,
 * returned indices and assert texts with pinned values. A bad index or a misuse does not stop the
 * test: the container raises an assert and then returns a fallback value, so both halves are
 * checked. The capture objects collect messages from their construction on, which is why they are
 * created after the setup and just before the calls under test. Each test builds its own
 * containers, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/Assert.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Bag.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/Pair.h"
#include "Common/Utils/SlotList.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace Common;

TEST(TArray, GrowsTo16ThenDoubles)
{
    // A new array owns no storage. The first append takes room for 16, and the capacity then
    // doubles only when an append no longer fits: 16 elements still fill 16, the 17th gives 32 and
    // the 33rd gives 64.
    TArray<int> array;
    EXPECT_EQ(array.Capacity(), 0);
    const struct
    {
        int count;
        int capacity;
    } steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}};
    // Kept outside the loop so that each row tops up the same array. The row for 17 adds one
    // element to the 16 already there, which is the append that has to grow.
    int added = 0;
    for (const auto& step : steps)
    {
        while (added < step.count)
            array.Add(added++);
        EXPECT_EQ(array.Capacity(), step.capacity) << "after " << step.count;
    }
    // Values equal their index, so an element lost or moved by one of the two reallocations shows
    // up here.
    for (int i = 0; i < array.Count(); ++i)
        ASSERT_EQ(array[i], i);
    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
}

TEST(TArray, OutOfRangeAssertsAndGivesDefault)
{
    TArray<std::string> array;
    array.Add("first");
    // Must exist before the bad reads, or their messages would not be collected. Index 1 is one
    // past the single element and -1 lies before it; both give a default string.
    CAssertCapture asserts;
    EXPECT_EQ(array[1], "");
    EXPECT_EQ(array[-1], "");
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "TArray Index out of range"}));
    EXPECT_EQ(array[0], "first");
}

TEST(TArray, AddOfOwnElementSurvivesGrowth)
{
    TArray<std::string> array;
    for (int i = 0; i < 16; ++i)
        array.Add(std::to_string(i));
    array.Add(array[3]); // the 17th append reallocates while copying element 3
    EXPECT_EQ(array[16], "3");
}

TEST(TArray, RemoveSwapMovesLastIntoGapAndCopiesAreDeep)
{
    TArray<int> array;
    for (int v : {10, 20, 30, 40})
        array.Add(v);
    // Taken before the removal: element 1 is still 20 in the copy after the source has overwritten
    // its own, so the two do not share storage.
    TArray<int> copy = array;
    // Fills the gap with the last element instead of shifting, so order is not kept: 10, 20, 30,
    // 40 becomes 10, 40, 30.
    array.RemoveSwap(1);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[1], 40);
    EXPECT_EQ(copy[1], 20);
    // Unlike RemoveSwap this keeps the order by shifting: 10, 40, 30 becomes 40, 30.
    array.RemoveAt(0);
    EXPECT_EQ(array[0], 40);
    EXPECT_EQ(array[1], 30);
    EXPECT_EQ(array.Find(30), 1);
    EXPECT_EQ(array.Find(99), -1);
}

TEST(TMap, FindsBySortedKey)
{
    TMap<int, std::string> map;
    EXPECT_EQ(map.FindIndex(5), -1);
    // The keys go in unsorted, and the loop below reads them back by position in ascending order.
    for (int key : {50, 10, 40, 20, 30})
        map.Set(key, std::string("v") + std::to_string(key));
    ASSERT_EQ(map.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map[i].key, (i + 1) * 10);
    EXPECT_EQ(map.FindIndex(40), 3);
    // The misses cover each way a search can end: 35 falls between two keys, 60 lies after the
    // last and 5 before the first.
    EXPECT_EQ(map.FindIndex(35), -1);
    EXPECT_EQ(map.FindIndex(60), -1);
    EXPECT_EQ(map.FindIndex(5), -1);
    // Setting a key that is present replaces its value, so the count stays 5.
    map.Set(20, "again");
    EXPECT_EQ(map.Count(), 5);
    EXPECT_EQ(*map.Find(20), "again");
    EXPECT_EQ(map.Find(21), nullptr);

    CAssertCapture asserts;
    EXPECT_EQ(map[5].key, 0);
    EXPECT_TRUE(asserts.Contains("TMap Index Out of range"));
    EXPECT_EQ(map.FindIndex(60, 0, 9), -1); // a window past the count asserts, never reads past it
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST(TBag, FullBagDoublesAndLogs)
{
    // The constructor argument is what Get and Remove return when they fail, so -1 must not be a
    // value the test stores.
    TBag<int> bag(-1);
    bag.Init(32);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(bag.Add(i * 10), i);
    CLogCapture log;
    EXPECT_EQ(bag.Add(320), 32);
    EXPECT_EQ(bag.Capacity(), 64);
    EXPECT_TRUE(log.Contains("Bag had to be resized, new bag size = 64"));
    // Growth keeps the indices handed out earlier: element i is still found at slot i.
    for (int i = 0; i <= 32; ++i)
        EXPECT_EQ(bag.Get(i), i * 10);
    EXPECT_EQ(bag.Count(), 33);
}

TEST(TBag, RemovedSlotIsReusedNext)
{
    TBag<int> bag(-1);
    bag.Init(16);
    for (int i = 0; i < 10; ++i)
        bag.Add(i);
    EXPECT_EQ(bag.Remove(5), 5);
    // The freed slot 5 is taken before the untouched slot 10, which goes to the next Add.
    EXPECT_EQ(bag.Add(55), 5);
    EXPECT_EQ(bag.Add(11), 10);
    EXPECT_EQ(bag.NextUsed(4), 5);
    bag.Remove(6);
    // The search starts after the given index, so 5 itself is not returned, and the freed slot 6
    // is skipped.
    EXPECT_EQ(bag.NextUsed(5), 7);
    // Slot 10 is the last one used; with nothing after it the result is the capacity, 16, which
    // serves as the end mark.
    EXPECT_EQ(bag.NextUsed(10), 16);
    EXPECT_EQ(bag.FirstUsed(), 0);
}

TEST(TBag, ChecksGiveTheirMessages)
{
    struct Case
    {
        const char* expected;
        std::function<void(TBag<int>&)> action;
        bool initialised;
    };
    const Case cases[] = {
        {"Array must be initialized to be used.", [](TBag<int>& b) { EXPECT_EQ(b.Add(1), -1); }, false},
        {"Array must be initialized to be used.", [](TBag<int>& b) { EXPECT_EQ(b.Get(0), -1); }, false},
        {"Array must be initialized to be used.", [](TBag<int>& b) { b.NextUsed(0); }, false},
        {"Cannot use a negative index for array", [](TBag<int>& b) { EXPECT_EQ(b.Get(-1), -1); }, true},
        {"index outside of array size", [](TBag<int>& b) { EXPECT_EQ(b.Get(8), -1); }, true},
        {"Attempting to access a non valid element", [](TBag<int>& b) { EXPECT_EQ(b.Get(3), -1); }, true},
        {"Attempting to access a non valid element", [](TBag<int>& b) { b.Set(9, 3); }, true},
        {"No object at this place", [](TBag<int>& b) { EXPECT_EQ(b.Remove(3), -1); }, true},
        {"Cannot use a negative iterator for array", [](TBag<int>& b) { EXPECT_EQ(b.NextUsed(-1), 8); },
         true},
        {"iterator outside of array size", [](TBag<int>& b) { EXPECT_EQ(b.NextUsed(8), 8); }, true},
        {"Can't re-init bag with different size",
         [](TBag<int>& b)
         {
             b.Init(16);
             EXPECT_EQ(b.Capacity(), 8);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // A fresh bag for each row, so no row depends on another. With a capacity of 8, index 8 is
        // just outside while index 3 is inside but unused, and the two give different messages.
        TBag<int> bag(-1);
        if (c.initialised)
        {
            bag.Init(8);
            bag.Add(100); // slot 0 used, so the bag is not empty
        }
        CAssertCapture asserts;
        c.action(bag);
        // Comparing the whole list demands exactly one assert for each action, not merely that the
        // expected text is among them.
        EXPECT_EQ(asserts.Messages(), std::vector<std::string>{c.expected}) << c.expected;
    }
    TBag<int> empty(-1);
    empty.Init(8);
    CAssertCapture asserts;
    // An empty bag has a message of its own, which is why the table above keeps slot 0 filled.
    EXPECT_EQ(empty.Remove(0), -1);
    EXPECT_TRUE(asserts.Contains("Bag is Empty... what are you removing?"));
}

TEST(TSlotList, InsertTakesLowestFreeSlotAndKeepsOrder)
{
    TSlotList<std::string> list(4);
    EXPECT_EQ(list.Append("A"), 0);
    EXPECT_EQ(list.Append("B"), 1);
    // Append and Insert return the slot, while GetAt takes a position in the order. The new text
    // lands in slot 2 yet comes first, and A and B move one position back without changing slots.
    EXPECT_EQ(list.Insert("new", 0), 2);
    EXPECT_EQ(list.GetAt(0), "new");
    EXPECT_EQ(list.GetAt(1), "A");
    EXPECT_EQ(list.GetAt(2), "B");
    EXPECT_EQ(list.RemoveAt(1), "A"); // frees slot 0
    EXPECT_EQ(list.GetAt(1), "B");
    EXPECT_EQ(list.Insert("C", 1), 0); // the lowest free slot is reused
    EXPECT_EQ(list.GetAt(0), "new");
    EXPECT_EQ(list.GetAt(1), "C");
    EXPECT_EQ(list.GetAt(2), "B");
    // Find gives the position, not the slot: B is third in the order although it was stored in
    // slot 1.
    EXPECT_EQ(list.Find("B"), 2);
    EXPECT_EQ(list.Find("A"), -1);
}

TEST(TSlotList, ChecksGiveTheirMessages)
{
    TSlotList<int> list(2);
    list.Append(7);
    CAssertCapture asserts;
    EXPECT_EQ(list.Insert(1, 3), -1);
    EXPECT_EQ(asserts.Messages().back(), "Position out of Range");
    list.Append(8);
    EXPECT_EQ(list.Append(9), -1);
    EXPECT_EQ(asserts.Messages().back(), "Cannot add more elements");
    EXPECT_EQ(list.GetAt(2), 7); // past the capacity: the first slot
    EXPECT_EQ(asserts.Messages().back(), "Position out of Max Range");
    // Leaves one element, so position 1 is within the capacity of 2 but past the count. That gives
    // another message than position 2 did.
    list.RemoveAt(1);
    list.GetAt(1);
    EXPECT_EQ(asserts.Messages().back(), "Position out of Range");
    EXPECT_EQ(list.RemoveAt(1), 0);
    EXPECT_EQ(asserts.Messages().back(), "Position out of range");
    // One assert each for the bad Insert, the Append to a full list, the two GetAt calls and the
    // second RemoveAt.
    EXPECT_EQ(asserts.Count(), 5u);
    EXPECT_EQ(list.Count(), 1);
}

TEST(CPair, ComparesAsPlainValues)
{
    const CPair<int, bool> a{3, true};
    CPair<int, bool> b = a;
    EXPECT_EQ(a, b);
    b.second = false;
    EXPECT_NE(a, b);
}
