// The render thread's resource works on the null device: geometry streams and property buffers
// made through a bucket, update blocks of streams and texture regions with their bounds, and the
// status, release and delete works.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/Texture.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;

// Exercises resource creation, updates and release between the test's thread and the render
// thread. A bucket makes the geometries, properties and textures. The static Alloc calls return an
// update block, or null when the range does not fit, and can be checked at once. Status changes
// and releases are queued instead, so the tests call Flush or FlushReleaseQueue before they look
// at the outcome. Work on the renderer itself goes through RunOnRenderThread. Reference counts tie
// the steps together: what a test leaves counted it has to release.
const InputElementDesc kVertex[2] = {InputElementDesc::Make("POSITION", FORMAT_FLOAT3),
                                     InputElementDesc::Make("TEXCOORD0", Platform::Gpu::FORMAT_G32R32F)};

class ResourceWorkTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the bucket is created through m_thread.
        RenderThreadFixture::SetUp();
        m_bucket = m_thread->CreateBucket("Resources");
    }
    void TearDown() override
    {
        // The bucket goes while its thread is still there, so the base tear-down has to come last.
        m_thread->DeleteBucket(m_bucket);
        RenderThreadFixture::TearDown();
    }

    Bucket* m_bucket = nullptr;
};

TEST_F(ResourceWorkTest, GeometriesGetAVertexAndAnIndexStream)
{
    // Four vertices and two triangles. The two flags at the end are off: the first makes the
    // streams dynamic, the second makes the geometry standalone, as the later tests use them.
    Geometry* geometry = m_bucket->CreateGeometry(4, 2, kVertex, 2, false, false);
    ASSERT_EQ(geometry->GetStreamCount(), 2u);
    BufferReference* vertices = geometry->GetStream(0);
    BufferReference* indices = geometry->GetStream(1);
    EXPECT_EQ(vertices->m_flags, uint32_t(BBF_RESOURCE_VERTEXBUFFER));
    // A vertex is 12 bytes of position and 8 of texture coordinates, 20 in all, so the stream
    // holds 80 bytes.
    EXPECT_EQ(vertices->m_size, 4u * 20);
    EXPECT_EQ(vertices->GetElementCount(), 4u);
    EXPECT_EQ(vertices->m_access, uint32_t(BUFFER_ACCESS_STATIC));
    EXPECT_EQ(indices->m_flags, uint32_t(BBF_RESOURCE_INDEXBUFFER));
    // Three indices for each of the two triangles.
    EXPECT_EQ(indices->GetElementCount(), 6u);
    ASSERT_EQ(indices->m_pLayout->GetElementCount(), 1u);
    EXPECT_STREQ(indices->m_pLayout->GetElement(0).name, "INDICE");
    EXPECT_EQ(indices->m_pLayout->GetElement(0).format, 10111);
    EXPECT_EQ(vertices->GetReferenceCount(), 1);
    EXPECT_TRUE(geometry->IsIndexed());

    Geometry* dynamic = m_bucket->CreateGeometry(4, 2, kVertex, 2, true, false);
    EXPECT_EQ(dynamic->GetStream(0)->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC));
    EXPECT_EQ(dynamic->GetStream(1)->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC));
    // Made from a layout, a geometry gets its vertex stream and no index stream.
    Geometry* layout = m_bucket->CreateGeometryFromLayout(8, kVertex, 2, true);
    ASSERT_EQ(layout->GetStreamCount(), 1u);
    EXPECT_EQ(layout->GetStream(0)->GetElementCount(), 8u);
}

TEST_F(ResourceWorkTest, PropertyBuffersHoldConstantsInSystemMemory)
{
    const InputElementDesc constants[1] = {
        InputElementDesc::Make("COLOR", Platform::Gpu::FORMAT_A32B32G32R32F)};
    const InputElementDesc instance[1] = {InputElementDesc::Make("WORLD", FORMAT_MATRIX4X4)};
    Property* property = m_bucket->CreateProperty(constants, 1, instance, 1, nullptr, 0);
    ASSERT_NE(property->GetDeviceMap(), nullptr);
    ASSERT_NE(property->GetConstantBuffer(), nullptr);
    EXPECT_EQ(property->GetConstantBuffer()->m_flags, 0x1004u);
    // One element of four 32-bit floats: 4 × 4 = 16 bytes.
    EXPECT_EQ(property->GetConstantBuffer()->m_size, 16u);
    // The third layout was null with a count of 0, and no dynamic buffer is made for it.
    EXPECT_EQ(property->GetDynamicBuffer(), nullptr);
    ASSERT_NE(property->GetInstanceBuffer(), nullptr);
    EXPECT_EQ(property->GetInstanceBuffer()->m_flags, 0x1004u);
    // A second call counts the buffers there.
    RenderThread::CreateProperty(property, constants, 1, nullptr, 0, nullptr, 0, 1);
    EXPECT_EQ(property->GetConstantBuffer()->GetReferenceCount(), 2);
    Common::CAssertCapture asserts;
    RenderThread::CreateProperty(nullptr, constants, 1, nullptr, 0, nullptr, 0, 1);
    EXPECT_TRUE(asserts.Contains("NULL Property !"));
    // Released through the render thread: one count of each goes.
    BufferReference* buffers[2] = {property->GetConstantBuffer(), property->GetInstanceBuffer()};
    m_thread->ReleasePropertyBuffers(property);
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    EXPECT_EQ(property->GetConstantBuffer(), nullptr);
    EXPECT_EQ(property->GetInstanceBuffer(), nullptr);
    for (BufferReference* buffer : buffers)
    {
        // The constant buffer goes from 2 to 1. The instance buffer also ends at 1, so the second
        // CreateProperty call counted it although it passed no instance layout.
        EXPECT_EQ(buffer->GetReferenceCount(), 1);
        // Gives back the last count on the render thread. The lambda holds buffer by reference, so
        // it must finish before the loop moves on.
        ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { m_renderer.ReleaseReference(buffer); }));
    }
}

TEST_F(ResourceWorkTest, UpdateBlocksCoverTheirRangeAndStayInsideIt)
{
    Geometry* geometry = m_bucket->CreateGeometry(4, 2, kVertex, 2, false, false);
    // Stream 0, from element 1, two elements: the offset is 1 × 20 and the length 2 × 20 bytes.
    BufferUpdatePtr block = RenderThread::AllocGeometryStreamUpdate(geometry, 0, 1, 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->offset, 20u);
    EXPECT_EQ(block->length, 40u);
    EXPECT_EQ(block->target, geometry->GetStream(0));
    // A count of 0 asks for the whole stream: six indices of 2 bytes are 12 bytes.
    BufferUpdatePtr whole = RenderThread::AllocGeometryStreamUpdate(geometry, 1, 0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->length, 12u);
    // Past the stream's elements, even where 32 bits would wrap.
    EXPECT_EQ(RenderThread::AllocGeometryStreamUpdate(geometry, 0, 3, 2), nullptr);
    // 1 + 0xFFFFFFFF is 0 in 32 bits, which would pass a plain comparison with the four elements.
    EXPECT_EQ(RenderThread::AllocGeometryStreamUpdate(geometry, 0, 1, 0xFFFFFFFFu), nullptr);
    // 8 + 76 = 84 bytes, past the 80 the vertex stream holds.
    EXPECT_EQ(RenderThread::AllocBufferUpdate(geometry->GetStream(0), 8, 76, 0, 0), nullptr);
    {
        Common::CAssertCapture asserts;
        // The geometry has streams 0 and 1, so index 2 is the first one out of range.
        EXPECT_EQ(RenderThread::AllocGeometryStreamUpdate(geometry, 2, 0, 1), nullptr);
        EXPECT_TRUE(asserts.Contains("Invalid buffer index"));
        EXPECT_EQ(RenderThread::AllocGeometryStreamUpdate(nullptr, 0, 0, 1), nullptr);
        EXPECT_TRUE(asserts.Contains("Null geometry"));
        EXPECT_EQ(RenderThread::AllocBufferUpdate(nullptr, 4, 0, 0, 0), nullptr);
        EXPECT_TRUE(asserts.Contains("Null buffer reference"));
    }

    // A DXT1 texture: 4 bits a texel.
    Texture* texture = m_bucket->CreateTexture(TextureDesc("3d/textures/moss.dds", "DIFFUSE"),
                                               int32_t(Platform::Gpu::MakeFourCC('D', 'X', 'T', '1')), 16, 16,
                                               2, Bucket::TextureOptions());
    // The region spans 4 to 12 across and 8 to 16 down, so it touches the bottom edge of the 16 ×
    // 16 level without passing it.
    BufferRegion region;
    region.x = 4;
    region.y = 8;
    region.width = 8;
    region.height = 8;
    BufferUpdatePtr texels = RenderThread::AllocTextureUpdate(texture->m_pRef, region, nullptr, 0, 0);
    ASSERT_NE(texels, nullptr);
    // 64 texels at 4 bits are 32 bytes.
    EXPECT_EQ(texels->length, 8u * 8 * 4 / 8);
    EXPECT_EQ(texels->region.x, 4u);
    EXPECT_EQ(texels->region.height, 8u);
    // Level 1 is 8 × 8: the same region passes it; level 2 does not exist.
    EXPECT_EQ(RenderThread::AllocTextureUpdate(texture->m_pRef, region, nullptr, 1, 0), nullptr);
    // Moved to the origin, the 8 × 8 region covers level 1 exactly and is taken.
    region.x = 0;
    region.y = 0;
    EXPECT_NE(RenderThread::AllocTextureUpdate(texture->m_pRef, region, nullptr, 1, 0), nullptr);
    EXPECT_EQ(RenderThread::AllocTextureUpdate(texture->m_pRef, region, nullptr, 2, 0), nullptr);
    // 0xFFFFFFF8 + 8 wraps to 0 in 32 bits, so the sum alone would look as if it were inside the
    // level.
    region.x = 0xFFFFFFF8u;
    EXPECT_EQ(RenderThread::AllocTextureUpdate(texture->m_pRef, region, nullptr, 0, 0), nullptr);
}

TEST_F(ResourceWorkTest, StatusReleaseAndDeleteWorksRunOnTheRenderThread)
{
    Geometry* geometry = m_bucket->CreateGeometry(4, 2, kVertex, 2, false, false);
    BufferReference* vertices = geometry->GetStream(0);
    m_thread->UpdateBufferStatus(vertices, BUFFER_STATUS_READY);
    Flush();
    // The update sets the changed bit beside the status asked for.
    EXPECT_EQ(vertices->GetStatus(), uint32_t(BUFFER_STATUS_READY | BUFFER_STATUS_CHANGED));

    // Gives the buffer a device side first; otherwise the release below would have nothing to
    // show.
    ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { EXPECT_TRUE(m_renderer.CreateDeviceBuffer(vertices)); }));
    m_thread->ReleaseBufferDeviceObject(vertices);
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    EXPECT_FALSE(vertices->HasDeviceSide());
    // Releasing the device object leaves the reference and its count alone.
    EXPECT_EQ(vertices->GetReferenceCount(), 1);

    Property* property = m_bucket->CreateProperty(nullptr, 0, nullptr, 0, nullptr, 0);
    // Sets a key, so that the 0 read after the flush comes from SetPropertyDirty.
    property->SetLastKey(5, 6);
    m_thread->SetPropertyDirty(property);
    Flush();
    EXPECT_EQ(property->GetLastKey(), 0u);

    // A standalone geometry goes whole; its streams with it.
    Geometry* standalone = m_bucket->CreateGeometry(4, 2, kVertex, 2, false, true);
    m_thread->DeleteGeometry(standalone);
    Texture* texture =
        m_bucket->CreateTexture(TextureDesc("3d/textures/moss.dds", "DIFFUSE"),
                                Platform::Gpu::FORMAT_A8R8G8B8, 8, 8, 1, Bucket::TextureOptions());
    m_thread->DeleteTexture(texture);
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    // The texture has let go of its buffer reference once the release queue has run.
    EXPECT_EQ(texture->m_pRef, nullptr);

    Common::CAssertCapture asserts;
    m_thread->UpdateBufferStatus(nullptr, 1);
    // Looked for before the flush, so the message has to come from the call itself and not from
    // later work on the render thread.
    EXPECT_TRUE(asserts.Contains("Null buffer ref!"));
    // Runs whatever is still queued while the capture is alive.
    Flush();
}
} // namespace
} // namespace RenderTest
