// The stored form of texture holders and the streaming count of their textures: reads and
// skip-mode walks count streamed holders, and the streaming updates they queue acquire and
// release the texture's buffer reference through the loading, process and render threads.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Serialization/SerialTestSupport.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureHolder.h"

namespace RenderTest
{
namespace
{
using SerialTest::Bytes;
using namespace ZorRenderer;

class TextureHolderFileTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_bucket = m_thread->CreateBucket("Streaming");
    }
    void TearDown() override
    {
        if (m_bucket)
            m_thread->DeleteBucket(m_bucket);
        RenderThreadFixture::TearDown();
    }
    // Walks the holder as the run says: read (or a skip-mode read) of bytes, or a skip-mode
    // write.
    bool Read(TextureHolder& holder, const Bytes& bytes)
    {
        Bytes copy = bytes;
        IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        SerializationManager manager;
        manager.SetBucket(m_bucket);
        return manager.SerializeRoot(holder, &stream);
    }
    bool SkipWrite(TextureHolder& holder)
    {
        IOSTreamMemory counting(true);
        counting.OpenWrite(nullptr);
        SerializationManager manager;
        manager.SetBucket(m_bucket);
        return manager.SerializeRoot(holder, &counting);
    }
    // Waits for the streaming updates: through the loading and process threads, then to the
    // end of a frame's release queue. Two rounds: a streaming release that runs on the render
    // thread sends the release of the device object through the loading and process threads
    // once more.
    void Settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(WaitUntil(
                [this]
                {
                    return m_thread->GetLoadingThread().GetRemainingWork() == 0 &&
                           m_thread->GetProcessThread().GetRemainingWork() == 0;
                }));
            ASSERT_TRUE(FlushReleaseQueue(*m_thread));
        }
    }
    // flag: the descriptor's flag byte (a texture the bucket makes carries 1).
    static Bytes Pinned(bool publish, bool streamed, uint8_t flag = 0)
    {
        Bytes bytes;
        const char path[] = "3d/textures/moss.dds";
        const char name[] = "DIFFUSE";
        SerialTest::Put32(bytes, sizeof(path));
        bytes.insert(bytes.end(), path, path + sizeof(path));
        SerialTest::Put32(bytes, sizeof(name));
        bytes.insert(bytes.end(), name, name + sizeof(name));
        bytes.push_back(flag); // the descriptor's flag
        bytes.push_back(publish ? 1 : 0);
        bytes.push_back(streamed ? 1 : 0);
        return bytes;
    }

    Bucket* m_bucket = nullptr;
};

TEST_F(TextureHolderFileTest, TheStoredFormIsPinnedAndTheTextureComesFromTheBucket)
{
    TextureHolder holder;
    ASSERT_TRUE(Read(holder, Pinned(true, false)));
    ASSERT_NE(holder.GetHeldTexture(), nullptr);
    EXPECT_TRUE(holder.PublishesSize());
    EXPECT_FALSE(holder.IsStreamed());
    EXPECT_STREQ(holder.GetHeldTexture()->m_desc.GetPath(), "3d/textures/moss.dds");
    EXPECT_EQ(holder.GetChangeCount(), 1u);
    EXPECT_EQ(SerialTest::WriteBytes(holder), Pinned(true, false, 1));
    // A second holder of the path holds the same texture.
    TextureHolder again;
    ASSERT_TRUE(Read(again, Pinned(false, false)));
    EXPECT_EQ(again.GetHeldTexture(), holder.GetHeldTexture());
    EXPECT_FALSE(again.PublishesSize());
    // Cut anywhere, nothing is read.
    const Bytes whole = Pinned(true, true);
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        TextureHolder cutHolder;
        EXPECT_FALSE(Read(cutHolder, Bytes(whole.begin(), whole.begin() + long(cut)))) << cut;
    }
}

TEST_F(TextureHolderFileTest, AStreamedHolderReadTwiceAndReleasedTwiceQueuesOneRelease)
{
    TextureHolder first, second;
    ASSERT_TRUE(Read(first, Pinned(false, true)));
    Texture* texture = first.GetHeldTexture();
    ASSERT_NE(texture, nullptr);
    // New to the bucket: its load is the first acquisition, nothing is queued.
    ASSERT_TRUE(Read(second, Pinned(false, true)));
    EXPECT_EQ(texture->GetStreamingCount(), 2);
    Settle();
    BufferReference* reference = texture->m_pRef;
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetReferenceCount(), 1);
    // One more count shows how many releases run.
    reference->AddRef();
    ASSERT_TRUE(SkipWrite(first));
    EXPECT_EQ(texture->GetStreamingCount(), 1);
    ASSERT_TRUE(SkipWrite(second));
    EXPECT_EQ(texture->GetStreamingCount(), 0);
    Settle();
    EXPECT_EQ(reference->GetReferenceCount(), 1);
    // Read again while no holder counts it: it is acquired again.
    TextureHolder third;
    ASSERT_TRUE(Read(third, Pinned(false, true)));
    EXPECT_EQ(texture->GetStreamingCount(), 1);
    Settle();
    EXPECT_EQ(reference->GetReferenceCount(), 2);
    reference->DecrementCount();
    // Walked once more than it was read, the count goes negative and says so.
    Common::CAssertCapture asserts;
    ASSERT_TRUE(SkipWrite(third));
    ASSERT_TRUE(SkipWrite(third));
    EXPECT_TRUE(asserts.Contains("Negative Texture Streaming Refcount"));
    Settle();
}

TEST_F(TextureHolderFileTest, ABucketDeletedWhileAStreamedReleaseTravelsGoesAfterIt)
{
    TextureHolder holder;
    ASSERT_TRUE(Read(holder, Pinned(false, true)));
    Settle();
    Texture* texture = holder.GetHeldTexture();
    ASSERT_NE(texture, nullptr);
    BufferReference* reference = texture->m_pRef;
    ASSERT_NE(reference, nullptr);
    // A device object for the delayed release to free.
    const InputElementDesc texel = InputElementDesc::Make("TEXEL", Platform::Gpu::FORMAT_A8R8G8B8);
    reference->m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&texel, 1);
    reference->m_width = 4;
    reference->m_height = 4;
    reference->m_level = 1;
    ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { EXPECT_TRUE(m_renderer.CreateDeviceBuffer(reference)); }));
    // The release sets off through the loading, process and render threads, and again
    // through the first two; the bucket is let go at once.
    Common::CAssertCapture asserts;
    Common::CLogCapture log;
    ASSERT_TRUE(SkipWrite(holder));
    m_thread->DeleteBucket(m_bucket);
    m_bucket = nullptr;
    ASSERT_TRUE(WaitForBucketDeletion(*m_thread, log));
    // The device object went with the delayed release, before the bucket.
    EXPECT_FALSE(asserts.Contains("Anti bug to avoid texture leak"));
}

TEST_F(TextureHolderFileTest, StreamingUpdatesNeedATextureAndABucket)
{
    Common::CAssertCapture asserts;
    EXPECT_FALSE(m_thread->AcquireStreamingTexture(nullptr, m_bucket));
    EXPECT_TRUE(asserts.Contains("Texture is not specify"));
    Texture texture;
    EXPECT_FALSE(m_thread->ReleaseStreamingTexture(&texture, nullptr));
    EXPECT_TRUE(asserts.Contains("No render thread or bucket specify"));
}
} // namespace
} // namespace RenderTest
