// The object pool: growth by blocks of the policy's size, reuse of freed elements, the
// block order and the self-locked wrapper.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Common/Utils/ObjectPool.h"

using namespace Common;

namespace
{
// Counts living objects, which shows that Allocate runs the constructor and Free the destructor.
// The count is shared by the tests and is not atomic, so each test must free what it took, and
// threads may construct only under a lock.
struct Counted
{
    explicit Counted(int v) : value(v) { ++s_live; }
    ~Counted() { --s_live; }
    int value;
    double padding = 0.0;
    static inline int s_live = 0;
};
} // namespace

TEST(ObjectPoolTest, GrowsOneBlockOfThePolicySizeAtATime)
{
    CObjectPool<Counted, CPoolGrowthConstantN<1024>> pool;
    std::vector<Counted*> objects;
    for (int i = 0; i < 1024; ++i)
        objects.push_back(pool.Allocate(__FILE__, __LINE__, i));
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetCapacity(), 1024u);
    // The block's first element is handed out first, then the next ones in order.
    for (size_t i = 1; i < objects.size(); ++i)
        EXPECT_EQ(reinterpret_cast<char*>(objects[i]) - reinterpret_cast<char*>(objects[i - 1]),
                  static_cast<std::ptrdiff_t>(sizeof(Counted)));
    // The first block is full, so object 1025 brings a second whole block: 2 x 1024 = 2048 places
    // for 1025 objects.
    objects.push_back(pool.Allocate(__FILE__, __LINE__, 1024));
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetCapacity(), 2048u);
    EXPECT_EQ(pool.GetInUseCount(), 1025u);
    // A block keeps the file name that was passed to Allocate.
    EXPECT_STREQ(pool.GetBlockFile(1), __FILE__);
    EXPECT_EQ(Counted::s_live, 1025);
    for (Counted* object : objects)
        pool.Free(object);
    EXPECT_EQ(Counted::s_live, 0);
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}

TEST(ObjectPoolTest, OneAtATimeGrowthReusesFreedElementsFirst)
{
    CObjectPool<Counted, CPoolGrowthConstantN<1>> pool;
    Counted* first = pool.Allocate(__FILE__, __LINE__, 1);
    Counted* second = pool.Allocate(__FILE__, __LINE__, 2);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(second->value, 2);
    pool.Free(first);
    // The freed place is used before the pool grows, so the address is the first one again and the
    // block count stays at 2. The constructor runs anew, hence the value 3.
    Counted* third = pool.Allocate(__FILE__, __LINE__, 3);
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->value, 3);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    pool.Free(second);
    pool.Free(third);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}

TEST(ObjectPoolTest, SelfLockedPoolServesThreadsWithDistinctObjects)
{
    SelfLocked<CObjectPool<Counted, CPoolGrowthConstantN<16>>> pool;
    // Sized before the threads start, so each thread appends to its own list and the outer vector
    // never moves.
    std::vector<std::vector<Counted*>> taken(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&pool, &taken, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    // The wrapper itself serves as the lock, and it is held around Get while
                    // threads run. After the joins only one thread is left, so Get is used without
                    // it.
                    MT::CScopeLock<decltype(pool)> lock(pool);
                    taken[t].push_back(pool.Get().Allocate(__FILE__, __LINE__, i));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // A set drops repeats: an object handed out twice would leave fewer than 4 x 200 = 800.
    std::set<Counted*> distinct;
    for (const auto& list : taken)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), 800u);
    EXPECT_EQ(pool.Get().GetInUseCount(), 800u);
    for (Counted* object : distinct)
        pool.Get().Free(object);
}
