/*
 * Exercises a pool that hands out elements from chunks of 512 and checks its bookkeeping from
 * outside, by comparing the counts of full, available and empty chunks after each phase. Elements
 * go out through Acquire and come back through Release, and ChunkOf links an element to the chunk
 * it lives in. A chunk with no free element is counted as full, and one with room stands in an
 * ordered list of available chunks. The last tests share one pool between two threads and fetch
 * the pool that belongs to a datagram type.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "ZorNet/Core/ObjectPool.h"
#include "ZorNet/Transport/Datagram.h"

using namespace ZorNet;

namespace
{
struct Record : PooledObject
{
    int value = 0;
};
using Pool = ObjectPool<Record>;

std::vector<Record*> AcquireMany(Pool& pool, int count)
{
    std::vector<Record*> records;
    for (int i = 0; i < count; ++i)
        records.push_back(pool.Acquire());
    return records;
}
} // namespace

TEST(ObjectPool, NeverRunsDryAndCountsFullChunksAsInUse)
{
    Pool pool;
    EXPECT_FALSE(pool.HasObjectsInUse());
    // 512 acquires use up the first chunk exactly, so it counts as full and no available chunk is
    // left.
    std::vector<Record*> records = AcquireMany(pool, 512);
    EXPECT_EQ(pool.CountFullChunks(), 1u);
    EXPECT_EQ(pool.CountAvailableChunks(), 0u);
    EXPECT_TRUE(pool.HasObjectsInUse()) << "a full chunk's elements are in use";

    Record* extra = pool.Acquire();
    ASSERT_NE(extra, nullptr) << "the 513th acquire builds a second chunk";
    records.push_back(extra);
    EXPECT_EQ(pool.CountFullChunks(), 1u);
    EXPECT_EQ(pool.CountAvailableChunks(), 1u);
    EXPECT_NE(Pool::ChunkOf(extra), Pool::ChunkOf(records[0]));
    EXPECT_EQ(pool.CountInUse(), 513u);
    EXPECT_EQ(std::set<Record*>(records.begin(), records.end()).size(), 513u) << "every element is distinct";

    // Both chunks end up empty and both stay, since two is below the limit of 127 kept chunks.
    for (Record* record : records)
        pool.Release(record);
    EXPECT_EQ(pool.CountInUse(), 0u);
    EXPECT_FALSE(pool.HasObjectsInUse());
    EXPECT_EQ(pool.GetEmptyCount(), 2u);
}

TEST(ObjectPool, ReleaseFromAFullChunkPutsItFirst)
{
    Pool pool;
    std::vector<Record*> records = AcquireMany(pool, 513);
    const void* firstChunk = Pool::ChunkOf(records[0]);
    const void* secondChunk = Pool::ChunkOf(records[512]);
    // The first chunk was full and becomes available again with one free element. It enters at the
    // front, so the second chunk, with 511 free, remains the one that serves Acquire.
    pool.Release(records[10]);
    EXPECT_EQ(pool.FirstAvailableChunk(), firstChunk);
    EXPECT_EQ(pool.LastAvailableChunk(), secondChunk);
    Record* next = pool.Acquire();
    EXPECT_EQ(Pool::ChunkOf(next), secondChunk) << "acquire takes from the last available chunk";
    // Elements keep what their last user left.
    next->value = 42;
    pool.Release(next);
    // The element released last is handed out next, with its old value: a caller must set every
    // field it relies on.
    EXPECT_EQ(pool.Acquire(), next);
    EXPECT_EQ(next->value, 42);
}

TEST(ObjectPool, KeepsAtMost127EmptyChunks)
{
    Pool pool;
    // 130 chunks are filled and then emptied. 127 are kept, so 3 are given up, and pointers into
    // those must not be used after the loop.
    std::vector<Record*> records = AcquireMany(pool, 130 * 512);
    EXPECT_EQ(pool.CountFullChunks(), 130u);
    for (Record* record : records)
        pool.Release(record);
    EXPECT_EQ(pool.CountFullChunks(), 0u);
    EXPECT_EQ(pool.CountAvailableChunks(), 127u);
    EXPECT_EQ(pool.GetEmptyCount(), 127u);
    EXPECT_FALSE(pool.HasObjectsInUse());
}

TEST(ObjectPool, CopyingARecordKeepsItsChunk)
{
    Pool pool;
    Record* record = pool.Acquire();
    // The assignment below also assigns the PooledObject base, which must leave the element's link
    // to its chunk alone.
    const void* chunk = Pool::ChunkOf(record);
    *record = Record{};
    EXPECT_EQ(Pool::ChunkOf(record), chunk);
    pool.Release(record);
    EXPECT_FALSE(pool.HasObjectsInUse());
}

TEST(ObjectPool, SharedBetweenThreads)
{
    Pool pool;
    // Two threads run 200 rounds of 50 elements each, so at most 100 are out at once. The count is
    // read after both joins, when nothing changes it any more.
    auto churn = [&pool]
    {
        for (int round = 0; round < 200; ++round)
        {
            std::vector<Record*> records = AcquireMany(pool, 50);
            for (Record* record : records)
                pool.Release(record);
        }
    };
    std::thread a(churn), b(churn);
    a.join();
    b.join();
    EXPECT_EQ(pool.CountInUse(), 0u);
}

TEST(ObjectPool, RegistryGivesOnePoolPerType)
{
    Datagram::Pool& first = Datagram::Pool::Get();
    Datagram::Pool& second = Datagram::Pool::Get();
    EXPECT_EQ(&first, &second);
    Datagram* datagram = first.Acquire();
    const uint8_t bytes[3] = {1, 2, 3};
    datagram->SetBytes(3, bytes);
    EXPECT_EQ(datagram->GetLength(), 3u);
    EXPECT_EQ(datagram->GetBytes()[2], 3);
    first.Release(datagram);
}
