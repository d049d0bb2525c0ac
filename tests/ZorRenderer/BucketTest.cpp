// Buckets through a started render thread on the null device: strings in chunks, pools whose
// elements never move, slots and indices, batch keys, created textures, orphan modifiers, and
// the release of a bucket's objects, also while a streamed texture's release is on its way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Pool.h"
#include "ZorRenderer/Texture.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Fixture that gives each test its own bucket, created on the render thread the base fixture
// starts. A test that deletes m_bucket itself must clear or replace the pointer, because TearDown
// deletes whatever it still points to.
class BucketTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because CreateBucket needs m_thread.
        RenderThreadFixture::SetUp();
        m_bucket = m_thread->CreateBucket("Level");
        ASSERT_NE(m_bucket, nullptr);
    }
    void TearDown() override
    {
        // The bucket goes while the render thread still exists to delete it, so this precedes the
        // base TearDown.
        if (m_bucket)
            m_thread->DeleteBucket(m_bucket);
        RenderThreadFixture::TearDown();
    }
    // Deletes the test's bucket and waits for its deletion on the render thread.
    void DeleteAndWait()
    {
        // The wait is handed this log, so the capture opens before the deletion is requested;
        // opened later, it could miss what the render thread logs in between.
        Common::CLogCapture log;
        m_thread->DeleteBucket(m_bucket);
        // Cleared before the wait, so that a failed assertion below does not lead TearDown to
        // delete the bucket a second time.
        m_bucket = nullptr;
        ASSERT_TRUE(WaitForBucketDeletion(*m_thread, log));
    }

    // Null once a test has deleted the bucket, which tells TearDown to leave it alone.
    Bucket* m_bucket = nullptr;
};

TEST_F(BucketTest, StringsFitAChunkUpToItsSize)
{
    const struct
    {
        uint32_t bytes;
        bool reported;
        // The report starts earlier than the refusal: 1018 bytes pass silently, 1019 and 1020 are
        // reported but still given, and 1021 is reported and gives null.
        bool given;
    } cases[] = {{1018, false, true}, {1019, true, true}, {1020, true, true}, {1021, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        // A few bytes first: a string that does not fit the current chunk takes a fresh one.
        ASSERT_NE(m_bucket->AllocString(4), nullptr);
        // A new capture for each size keeps one case's reports from satisfying the next one's
        // checks.
        Common::CAssertCapture asserts;
        char* bytes = m_bucket->AllocString(c.bytes);
        EXPECT_EQ(asserts.Contains("String too large for StringChunk"), c.reported);
        EXPECT_EQ(bytes != nullptr, c.given);
        EXPECT_EQ(asserts.Contains("StringChunk : Out of Memory ?"), !c.given);
        // Writing the full length checks that the block really is that long, also for the sizes
        // that were reported.
        if (bytes)
            std::memset(bytes, 'x', c.bytes);
    }
    EXPECT_EQ(m_bucket->AllocString(0), nullptr);
    EXPECT_EQ(m_bucket->CopyString(nullptr), nullptr);
    // Four characters and the terminator take 5 bytes, so the next string is expected at copy + 5.
    char* copy = m_bucket->CopyString("moss");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "moss");
    // The next string follows the copy and its terminator in the same chunk.
    EXPECT_EQ(m_bucket->AllocString(1), copy + 5);
}

TEST(PoolTest, ElementsStayWhereTheyAreWhenAChunkIsAdded)
{
    TPool<std::string> pool;
    std::vector<std::string*> taken;
    // 128 elements fill one chunk exactly, so the 129th, at index 128, is the one that opens the
    // second.
    for (int i = 0; i < 128; ++i)
        taken.push_back(pool.Take(std::to_string(i)));
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    taken.push_back(pool.Take("128"));
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(pool.GetCount(), 129u);
    // The addresses were noted as the elements were taken; had growth moved anything, Get would
    // answer with a different pointer. Index 128 also checks the step into the second chunk.
    for (size_t i = 0; i < taken.size(); ++i)
    {
        EXPECT_EQ(pool.Get(uint32_t(i)), taken[i]);
        EXPECT_EQ(*taken[i], std::to_string(i));
    }
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
}

TEST_F(BucketTest, DrawGeometriesUserDataAndGeometriesComeFromPools)
{
    DrawGeometry* first = m_bucket->AllocDrawGeometry();
    first->m_index = 77;
    // With the first, this makes 129, the number that made the string pool above add a chunk; the
    // 77 must survive it.
    for (int i = 1; i < 129; ++i)
        m_bucket->AllocDrawGeometry()->m_index = uint32_t(i);
    EXPECT_EQ(m_bucket->GetDrawGeometryCount(), 129u);
    EXPECT_EQ(first->m_index, 77u);

    UserData* record = m_bucket->AllocUserData();
    EXPECT_EQ(record->size, 0u);
    EXPECT_EQ(record->data, nullptr);

    // Batch keys: ((pool index) | (bucket index << 23)) << 5; standalone ones all ones.
    const uint32_t index = m_bucket->GetIndex();
    // For bucket index 1 the first key is (0 | 1 << 23) << 5 = 0x10000000 and the second
    // 0x10000020. The bucket index ends up in the top four bits, so index 16 would be shifted out
    // and give the keys of index 0.
    EXPECT_EQ(m_bucket->AllocGeometry(false)->m_batchKey, (0u | index << 23) << 5);
    EXPECT_EQ(m_bucket->AllocGeometry(false)->m_batchKey, (1u | index << 23) << 5);
    // A standalone geometry stays out of the pool: the count remains 2, and the caller has to
    // delete it.
    Geometry* standalone = m_bucket->AllocGeometry(true);
    EXPECT_EQ(standalone->m_batchKey, 0xFFFFFFFFu);
    EXPECT_EQ(m_bucket->GetGeometryCount(), 2u);
    delete standalone;
}

// A slot is a position in the thread's list and shifts when an earlier bucket goes, whereas an
// index stays with its bucket for life, as batch keys are built from it.
TEST_F(BucketTest, SlotsCloseUpAndNewBucketsTakeTheLowestFreeIndex)
{
    // Slot 0 is the default bucket's.
    ASSERT_EQ(m_thread->GetBucketSlot(0), m_thread->GetDefaultBucket());
    EXPECT_EQ(m_thread->GetDefaultBucket()->GetIndex(), 0u);
    EXPECT_EQ(m_bucket->GetIndex(), 1u);
    Bucket* third = m_thread->CreateBucket("Third");
    ASSERT_EQ(third->GetIndex(), 2u);
    // The slots are checked without a Flush, so the list must close up within this call and not
    // when the render thread gets to the deletion.
    m_thread->DeleteBucket(m_bucket);
    m_bucket = nullptr;
    EXPECT_EQ(m_thread->GetBucketSlotCount(), 2);
    EXPECT_EQ(m_thread->GetBucketSlot(1), third);
    EXPECT_EQ(third->GetIndex(), 2u);
    // Index 1 is free again; index 2 is still the third's.
    m_bucket = m_thread->CreateBucket("Next");
    EXPECT_EQ(m_bucket->GetIndex(), 1u);
    EXPECT_EQ(m_thread->GetBucketSlot(2), m_bucket);

    // Sixteen living buckets in all; a seventeenth would share an index.
    std::vector<Bucket*> more;
    // The default bucket, "Next" and "Third" hold indices 0, 1 and 2, so these thirteen take 3 to
    // 15.
    for (int i = 3; i < 16; ++i)
        more.push_back(m_thread->CreateBucket("More"));
    EXPECT_EQ(more.back()->GetIndex(), 15u);
    Common::CAssertCapture asserts;
    EXPECT_EQ(m_thread->CreateBucket("Too many"), nullptr);
    EXPECT_TRUE(asserts.Contains("Too much number of buckets should be <16"));
    EXPECT_EQ(m_thread->GetBucketSlotCount(), 16);

    // Index 9 is also held by a bucket in the list, so a matching index must not be enough to find
    // this one. It lives on the stack, and the two references added keep its count at 1 after
    // DeleteBucket has reported it and still let go of one.
    Bucket notThere(*m_thread, 9, "Not there");
    notThere.AddRef();
    notThere.AddRef();
    m_thread->DeleteBucket(&notThere);
    EXPECT_TRUE(asserts.Contains("Bucket not in slot !"));
    EXPECT_EQ(notThere.GetRefCount(), 1);

    for (Bucket* bucket : more)
        m_thread->DeleteBucket(bucket);
    m_thread->DeleteBucket(third);
    Flush();
}

TEST_F(BucketTest, CreatedTexturesCarryTheirFormatSizeAndUse)
{
    Bucket::TextureOptions dynamic;
    dynamic.dynamic = true;
    // Three levels are asked for, yet the size expected below covers the 64 by 16 level alone: 64
    // * 16 * 4 = 4096 bytes.
    Texture* texture = m_bucket->CreateTexture(TextureDesc("3d/textures/moss.dds", "DIFFUSE"),
                                               Platform::Gpu::FORMAT_A8R8G8B8, 64, 16, 3, dynamic);
    BufferReference* reference = texture->m_pRef;
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetReferenceCount(), 1);
    EXPECT_EQ(reference->m_flags, uint32_t(BBF_RESOURCE_TEXTURE));
    EXPECT_EQ(reference->m_size, 64u * 16 * 4);
    EXPECT_EQ(reference->m_level, 3u);
    EXPECT_EQ(reference->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC));
    ASSERT_NE(reference->m_pLayout, nullptr);
    EXPECT_EQ(reference->m_pLayout->GetElement(0).format, int32_t(Platform::Gpu::FORMAT_A8R8G8B8));
    EXPECT_STREQ(texture->m_desc.GetPath(), "3d/textures/moss.dds");
    EXPECT_STREQ(texture->GetName(), "DIFFUSE");
    EXPECT_EQ(texture->m_desc.GetFlag(), 1u);

    Bucket::TextureOptions system;
    system.systemMemory = true;
    const uint32_t uyvy = Platform::Gpu::MakeFourCC('U', 'Y', 'V', 'Y');
    // Only systemMemory is set here, yet the access expected is the dynamic kind in system memory.
    Texture* video = m_bucket->CreateTexture(TextureDesc("video", ""), int32_t(uyvy), 32, 32, 1, system);
    EXPECT_EQ(video->m_pRef->m_flags, uint32_t(BBF_RESOURCE_TEXTURE | 0x220));
    EXPECT_EQ(video->m_pRef->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY));

    // No new buffer is made: both textures point to the same reference, whose count goes from 1 to
    // 2, while the bucket counts a third texture.
    Texture* shared = m_bucket->CreateTextureForBuffer(TextureDesc("again", "GLOW"), reference);
    EXPECT_EQ(shared->m_pRef, reference);
    EXPECT_EQ(reference->GetReferenceCount(), 2);
    EXPECT_EQ(m_bucket->GetTextureCount(), 3);
}

TEST_F(BucketTest, OrphanModifiersAreHeldOnceAndNeverByTheDefaultBucket)
{
    auto* material = new Material();
    material->AddRef();
    m_bucket->AddOrphanModifier(material);
    // The second call must change nothing: the count is 2, one reference from the test and one
    // from the bucket, and not 3.
    m_bucket->AddOrphanModifier(material);
    EXPECT_EQ(m_bucket->GetOrphanCount(), 1u);
    EXPECT_TRUE(material->IsOrphan());
    EXPECT_EQ(material->GetReferenceCount(), 2);

    auto* other = new Material();
    other->AddRef();
    Common::CAssertCapture asserts;
    // The refusal must come before any change, so the modifier is neither marked as an orphan nor
    // held.
    m_thread->GetDefaultBucket()->AddOrphanModifier(other);
    EXPECT_TRUE(asserts.Contains("You can't add an orphan property modifier in default bucket"));
    EXPECT_FALSE(other->IsOrphan());
    EXPECT_EQ(m_thread->GetDefaultBucket()->GetOrphanCount(), 0u);
    other->Release();
    material->Release();
    material->Release();
}

TEST_F(BucketTest, AReleasedTextureThatKeptItsDeviceObjectIsFreedWithTheBucket)
{
    Texture* texture =
        m_bucket->CreateTexture(TextureDesc("3d/textures/moss.dds", "DIFFUSE"),
                                Platform::Gpu::FORMAT_A8R8G8B8, 8, 8, 1, Bucket::TextureOptions());
    texture->m_pRef->m_flags |= BBF_RESOURCE_2D;
    ASSERT_TRUE(
        RunOnRenderThread(*m_thread, [&] { EXPECT_TRUE(m_renderer.CreateDeviceBuffer(texture->m_pRef)); }));
    // Released to no count, its device object left behind.
    texture->m_pRef->DecrementCount();
    // One with counts is released the usual way.
    Texture* held =
        m_bucket->CreateTexture(TextureDesc("3d/textures/held.dds", "DIFFUSE"),
                                Platform::Gpu::FORMAT_A8R8G8B8, 8, 8, 1, Bucket::TextureOptions());
    held->m_pRef->m_flags |= BBF_RESOURCE_2D;
    ASSERT_TRUE(
        RunOnRenderThread(*m_thread, [&] { EXPECT_TRUE(m_renderer.CreateDeviceBuffer(held->m_pRef)); }));
    // Clearing the trace leaves just the calls made from here on, so the releases counted below
    // belong to the bucket's deletion.
    m_settings->ClearTrace();
    Common::CAssertCapture asserts;
    DeleteAndWait();
    // The one report is for the texture without counts; the held one goes silently. Both device
    // objects are released, hence two ReleaseTexture calls.
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.Contains("Anti bug to avoid texture leak"));
    EXPECT_EQ(m_settings->CountTraced("ReleaseTexture"), 2u);
}
} // namespace
} // namespace RenderTest
