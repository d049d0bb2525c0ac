// Quad batches on the null device: what a group uploads (vertices field by field, the indices of
// its quads), the whole primitives only, buffers reused best fit through the screen's pool, nine
// textures at most, a new device generation uploading again, the scissor of the clip rectangle,
// one draw per group, a group's new device texture reaching its holder, and the pool's rule when
// it is full.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "Support/LogCapture.h"
#include "ZorGui/Render/QuadBatch.h"
#include "ZorGui/Render/QuadBuffer.h"
#include "ZorGui/Render/QuadBufferPool.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureHolder.h"

using namespace ZorGui;

namespace
{
// An identity reads the same by rows or by columns, so the tests do not depend on the matrix order
// that Render expects.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Fixture that draws batches through the system's own screen, pool and render thread and then
// looks at the null device: the calls it traced and the bytes its buffers hold. Batches are locals
// of the test bodies, so they are gone before TearDown releases the textures and takes the system
// down.
class QuadBatches : public GuiTest::GuiSystemFixture
{
protected:
    void SetUp() override
    {
        // The built "gui" effect, which the system asks for when it is made.
        m_previousData = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        // Has to precede the base SetUp, because m_system exists once that returns and its effect
        // has been looked up by then. The provider is shared by the whole process, hence the saved
        // folder that TearDown puts back.
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        GuiTest::GuiSystemFixture::SetUp();
        // The same size as Frame's default clip rectangle, so by default a batch is clipped to the
        // full screen.
        m_system->GetScreen().SetSize(640, 480);
        ZorRenderer::Shader* shader = m_system->GetGuiShader();
        // A fatal failure here skips the test body, but TearDown still runs and finds m_textures
        // empty.
        ASSERT_NE(shader, nullptr);
        shader->EnsureCompiled(m_renderer, false);
        // Each poll flushes before it looks, as the compile moves on with the render thread's
        // work. Waiting here keeps the draw counts of a test's first frame from depending on how
        // far the compile has got.
        ASSERT_TRUE(RenderTest::WaitUntil(
            [&]
            {
                Flush();
                return shader->IsCompiled();
            }));
    }
    void TearDown() override
    {
        // Gives back the reference that CreateTexture handed to MakeTexture. This must happen
        // while m_system, which owns the manager, still exists.
        for (Texture* texture : m_textures)
            m_system->GetTextureManager().ReleaseTexture(texture);
        GuiTest::GuiSystemFixture::TearDown();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }
    Platform::Gpu::NullGpuDevice& Device()
    {
        // The cast is unchecked and relies on the fixture's renderer running on the null device.
        return *static_cast<Platform::Gpu::NullGpuDevice*>(m_renderer.GetDevice());
    }
    // A 2 x 2 texture in the default bucket, ready once the render thread made it.
    Texture* MakeTexture(const std::string& name)
    {
        Texture* texture = m_system->GetTextureManager().CreateTexture(name.c_str());
        const uint32_t texels[4] = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
        texture->CreateFromMemory(texels, 2, 2, 21);
        // Keeps the texture for TearDown. The list is in order of creation, so a test can pick its
        // fourth texture as m_textures[3].
        m_textures.push_back(texture);
        return texture;
    }
    // Quads of consecutive numbers: vertex i of the batch at (i, 2i), colour i, (i/10, i/20, 0).
    static void AddQuads(QuadBatch& batch, int quads, float& next)
    {
        // The counter is the caller's and runs on between calls: five quads from 0 take the
        // numbers 0 to 19, and two more quads take 20 to 27.
        for (int i = 0; i < quads * 4; ++i, next += 1.0f)
            batch.AddVertex({next, 2 * next, uint32_t(next), next / 10, next / 20, 0.0f});
    }
    // One frame drawing the batch; the device trace of that frame.
    std::vector<std::string> Frame(QuadBatch& batch, const Rect& clip = Rect(0, 0, 640, 480))
    {
        // Switched off and on to start a new trace. Tests compare the counts of successive frames,
        // which lines left from an earlier frame would spoil.
        m_settings->DisableTrace();
        m_settings->EnableTrace();
        m_thread->AddBeginSceneWork(0.016f, 0.0f);
        batch.Render(kIdentity, clip, nullptr);
        m_thread->AddEndSceneWork();
        // The scene is only queued up to here. The trace can be read once the render thread has
        // carried it out.
        Flush();
        Flush();
        return m_settings->GetTrace();
    }
    // Counts the lines that begin with the given text: searching backwards from position 0 can
    // match only at the start. "DrawIndexedPrimitive" alone counts every draw, and arguments added
    // to it narrow the match.
    static int Count(const std::vector<std::string>& trace, const std::string& start)
    {
        int count = 0;
        for (const std::string& line : trace)
            count += line.rfind(start, 0) == 0;
        return count;
    }
    // Device bytes of the buffer's first stream of the given kind that has any. A matching stream
    // without device bytes is passed over and the search goes on.
    const std::vector<uint8_t>& Bytes(const QuadBuffer& buffer, uint32_t kind)
    {
        const ZorRenderer::Geometry& geometry = *buffer.GetGeometry();
        for (uint32_t i = 0; i < geometry.GetStreamCount(); ++i)
            if (geometry.GetStream(i)->m_flags & kind)
                if (const std::vector<uint8_t>* bytes =
                        Device().GetBufferBytes(geometry.GetStream(i)->m_deviceBuffer))
                    return *bytes;
        // Static, so that the returned reference stays valid when nothing was found. Callers check
        // the size before they index into it.
        static const std::vector<uint8_t> s_none;
        return s_none;
    }
    std::vector<uint16_t> Indices(const QuadBuffer& buffer)
    {
        const std::vector<uint8_t>& bytes = Bytes(buffer, ZorRenderer::BBF_RESOURCE_INDEXBUFFER);
        std::vector<uint16_t> indices(bytes.size() / 2);
        // Copied rather than cast, since the device hands out plain bytes. Each index takes two of
        // them, so one quad's six indices are 12 bytes.
        std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
        return indices;
    }

    std::string m_previousData;
    std::vector<Texture*> m_textures;
};

TEST_F(QuadBatches, OneQuadUploadsItsFourVerticesFieldByFieldAndTwoTriangles)
{
    QuadBatch batch(4);
    batch.SelectTexture(MakeTexture("one"));
    // Starts at 1, so every field that varies is non-zero and a vertex left unwritten would show.
    float next = 1.0f;
    AddQuads(batch, 1, next);
    EXPECT_TRUE(batch.IsChanged());
    const std::vector<std::string> trace = Frame(batch);
    EXPECT_FALSE(batch.IsChanged());
    const QuadBuffer* buffer = batch.GetGroup(0).m_pBuffer;
    ASSERT_NE(buffer, nullptr);
    // Capacity counts primitives, not vertices: four vertices are one quad.
    EXPECT_EQ(buffer->GetCapacity(), 1);
    const std::vector<uint8_t>& vertices = Bytes(*buffer, ZorRenderer::BBF_RESOURCE_VERTEXBUFFER);
    // A vertex is six fields of four bytes: position at 0 and 4, colour at 8, and the last three
    // floats at 12, 16 and 20.
    ASSERT_EQ(vertices.size(), 4u * 24u);
    for (int v = 0; v < 4; ++v)
    {
        // For v = 2 the value is 3, which gives position (3, 6), colour 3 and then 0.3, 0.15 and
        // 0. Exact comparison works because AddQuads does the same float divisions.
        const float value = float(v + 1);
        float fields[6] = {};
        uint32_t colour = 0;
        std::memcpy(&fields[0], &vertices[size_t(v) * 24 + 0], 4);
        std::memcpy(&fields[1], &vertices[size_t(v) * 24 + 4], 4);
        std::memcpy(&colour, &vertices[size_t(v) * 24 + 8], 4);
        std::memcpy(&fields[3], &vertices[size_t(v) * 24 + 12], 4);
        std::memcpy(&fields[4], &vertices[size_t(v) * 24 + 16], 4);
        std::memcpy(&fields[5], &vertices[size_t(v) * 24 + 20], 4);
        EXPECT_EQ(fields[0], value);
        EXPECT_EQ(fields[1], 2 * value);
        EXPECT_EQ(colour, uint32_t(value));
        EXPECT_EQ(fields[3], value / 10);
        EXPECT_EQ(fields[4], value / 20);
        EXPECT_EQ(fields[5], 0.0f);
    }
    // Both triangles start at vertex 0 and share the diagonal from 0 to 2.
    EXPECT_EQ(Indices(*buffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Count(trace, "DrawIndexedPrimitive 4 0 0 4 0 2"), 1) << "two triangles of four vertices";
}

// The constructor's number is the vertices per primitive. Seven vertices give 7 / 4 = 1 quad with
// three left over, or 7 / 3 = 2 triangles with one left over, and the rest is not uploaded.
TEST_F(QuadBatches, OnlyWholePrimitivesAreUploadedAndTrianglesIndexThreeEach)
{
    QuadBatch quads(4);
    quads.SelectTexture(MakeTexture("quads"));
    float next = 1.0f;
    for (int i = 0; i < 7; ++i, next += 1.0f)
        quads.AddVertex({next, next, 0, 0, 0, 0});
    Frame(quads);
    ASSERT_NE(quads.GetGroup(0).m_pBuffer, nullptr);
    EXPECT_EQ(quads.GetGroup(0).m_pBuffer->GetCapacity(), 1) << "seven vertices make one quad";
    EXPECT_EQ(Indices(*quads.GetGroup(0).m_pBuffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    QuadBatch triangles(3);
    triangles.SelectTexture(MakeTexture("triangles"));
    for (int i = 0; i < 7; ++i, next += 1.0f)
        triangles.AddVertex({next, next, 0, 0, 0, 0});
    Frame(triangles);
    ASSERT_NE(triangles.GetGroup(0).m_pBuffer, nullptr);
    EXPECT_EQ(triangles.GetGroup(0).m_pBuffer->GetCapacity(), 2);
    // Triangles share no vertices, so their indices simply count up.
    EXPECT_EQ(Indices(*triangles.GetGroup(0).m_pBuffer), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(QuadBatches, AClearedBatchsBuffersAreReusedBestFit)
{
    QuadBatch batch(4);
    Texture* first = MakeTexture("first");
    Texture* second = MakeTexture("second");
    float next = 0.0f;
    // The larger group is drawn first, so its buffer takes the pool's first slot. The reuse check
    // below depends on that order.
    batch.SelectTexture(first);
    AddQuads(batch, 5, next);
    batch.SelectTexture(second);
    AddQuads(batch, 2, next);
    EXPECT_EQ(batch.GetGroupCount(), 2);
    Frame(batch);
    QuadBuffer* five = batch.GetGroup(0).m_pBuffer;
    QuadBuffer* two = batch.GetGroup(1).m_pBuffer;
    ASSERT_TRUE(five && two);
    EXPECT_EQ(five->GetCapacity(), 5);
    EXPECT_EQ(two->GetCapacity(), 2);
    // Read while the group still holds its reference, so Clear must lower it by exactly one.
    const int refs = first->GetRefCount();
    batch.Clear();
    EXPECT_EQ(first->GetRefCount(), refs - 1) << "the group's count goes back";
    EXPECT_EQ(batch.GetGroupCount(), 0);
    QuadBufferPool& pool = m_system->GetScreen().GetQuadBufferPool();
    EXPECT_FALSE(pool.IsInUse(0));
    EXPECT_FALSE(pool.IsInUse(1));

    // Two quads take the two-quad buffer though the five-quad one comes first; five take it.
    batch.SelectTexture(second);
    // Asked for in the opposite order. A first-fit search would give these two quads the five-quad
    // buffer and leave none big enough for the next group.
    AddQuads(batch, 2, next);
    batch.SelectTexture(first);
    AddQuads(batch, 5, next);
    Frame(batch);
    EXPECT_EQ(batch.GetGroup(0).m_pBuffer, two);
    EXPECT_EQ(batch.GetGroup(1).m_pBuffer, five);
    // Still two, so the second frame reused both buffers and made none.
    EXPECT_EQ(pool.GetCount(), 2);
}

TEST_F(QuadBatches, ATenthTextureIsNotKeptAndItsVerticesGoNowhere)
{
    QuadBatch batch(4);
    float next = 0.0f;
    for (int i = 0; i < QuadBatch::kMaxGroups; ++i)
    {
        batch.SelectTexture(MakeTexture("t" + std::to_string(i)));
        AddQuads(batch, 1, next);
    }
    // All groups are taken by now. The reference count is read before the refused selection to
    // show that the batch adds none.
    Texture* tenth = MakeTexture("tenth");
    const int refs = tenth->GetRefCount();
    batch.SelectTexture(tenth);
    AddQuads(batch, 1, next);
    EXPECT_EQ(batch.GetGroupCount(), QuadBatch::kMaxGroups);
    EXPECT_EQ(tenth->GetRefCount(), refs);
    // Four vertices in each group prove that the refused texture's quad did not slip into the
    // group selected before it.
    for (int i = 0; i < batch.GetGroupCount(); ++i)
        EXPECT_EQ(batch.GetGroup(i).m_vertices.size(), 4u) << i;
    // Selecting a kept texture again finds its group.
    batch.SelectTexture(m_textures[3]);
    EXPECT_EQ(batch.GetCurrentGroup(), 3);
    EXPECT_EQ(Count(Frame(batch), "DrawIndexedPrimitive"), QuadBatch::kMaxGroups) << "one draw per group";
}

TEST_F(QuadBatches, ANewDeviceGenerationUploadsAgainWithoutNewVertices)
{
    QuadBatch batch(4);
    batch.SelectTexture(MakeTexture("gen"));
    float next = 0.0f;
    AddQuads(batch, 1, next);
    const int first = Count(Frame(batch), "LockBuffer");
    // Locks of a frame drawing its last upload: what the streams add to them is theirs.
    const int unchanged = Count(Frame(batch), "LockBuffer");
    // The first frame uploads and the second does not, so the difference leaves just the batch's
    // own two locks.
    EXPECT_EQ(first - unchanged, 2) << "vertices and indices";
    EXPECT_EQ(Count(Frame(batch), "LockBuffer"), unchanged);
    // No vertex is added after this, so only the changed generation can cause the upload below.
    m_system->AdvanceDeviceGeneration();
    const std::vector<std::string> trace = Frame(batch);
    EXPECT_EQ(Count(trace, "LockBuffer") - unchanged, 2);
    EXPECT_EQ(Count(trace, "DrawIndexedPrimitive"), 1);
}

TEST_F(QuadBatches, TheClipRectangleIsTruncatedIntoTheScissor)
{
    QuadBatch batch(4);
    batch.SelectTexture(MakeTexture("clip"));
    float next = 0.0f;
    AddQuads(batch, 1, next);
    const std::vector<std::string> trace = Frame(batch, Rect(10.9f, 20.2f, 100.7f, 50.99f));
    // Rounding would give 11, 101 and 51 instead. The last two numbers are the right and bottom
    // edges, not the width and height, which would be 90 and 30.
    EXPECT_EQ(Count(trace, "SetScissorRect 10 20 100 50"), 1);
}

TEST_F(QuadBatches, AGroupFollowsItsTexturesNewDeviceTextureAndDrawsNothingWithoutOne)
{
    QuadBatch batch(4);
    Texture* texture = MakeTexture("swapped");
    batch.SelectTexture(texture);
    float next = 0.0f;
    AddQuads(batch, 1, next);
    Frame(batch);
    // The reference is used across all the frames below, which relies on an unchanged batch
    // keeping its buffer.
    const QuadBuffer& buffer = *batch.GetGroup(0).m_pBuffer;
    ZorRenderer::Texture* original = texture->GetDeviceTexture();
    EXPECT_EQ(buffer.GetTextureHolder()->GetHeldTexture(), original);

    // As a re-made bucket does: the record shows another device texture, the batch is unchanged.
    ZorRenderer::Texture* other =
        m_thread->GetDefaultBucket()->GetTexture(ZorRenderer::TextureDesc("other", "DIFFUSE"));
    texture->SetDeviceTexture(other);
    Frame(batch);
    EXPECT_EQ(buffer.GetTextureHolder()->GetHeldTexture(), other);
    texture->SetDeviceTexture(nullptr);
    // Without a device texture the group is skipped, yet it keeps its vertices: putting the
    // texture back is enough to draw again.
    EXPECT_EQ(Count(Frame(batch), "DrawIndexedPrimitive"), 0);
    texture->SetDeviceTexture(original);
    EXPECT_EQ(Count(Frame(batch), "DrawIndexedPrimitive"), 1);
    EXPECT_EQ(buffer.GetTextureHolder()->GetHeldTexture(), original);
}

TEST_F(QuadBatches, AGroupKeepsAtMostWhatSixteenBitIndicesReach)
{
    // Made before the first vertex, so that it catches the message logged while the group fills.
    const Common::CLogCapture log;
    QuadBatch batch(4);
    batch.SelectTexture(MakeTexture("full"));
    for (uint32_t i = 0; i < QuadBatch::kMaxVertices + 8; ++i)
        batch.AddVertex({float(i), 0, 0, 0, 0, 0});
    EXPECT_EQ(batch.GetGroup(0).m_vertices.size(), size_t(QuadBatch::kMaxVertices));
    EXPECT_TRUE(log.Contains("Quad batch group full"));
    Frame(batch);
    ASSERT_NE(batch.GetGroup(0).m_pBuffer, nullptr);
    EXPECT_EQ(batch.GetGroup(0).m_pBuffer->GetCapacity(), 16384);
    const std::vector<uint16_t> indices = Indices(*batch.GetGroup(0).m_pBuffer);
    ASSERT_EQ(indices.size(), 16384u * 6u);
    // The last quad starts at vertex 65532 and ends at 65532 + 3 = 65535, the largest 16-bit
    // value. One more quad could not be indexed.
    EXPECT_EQ(indices.back(), 65535);
}

TEST_F(QuadBatches, AFullPoolResizesAFreeBufferTooSmallAndDestroysWhatItCannotKeep)
{
    QuadBufferPool& pool = m_system->GetScreen().GetQuadBufferPool();
    std::vector<QuadBuffer*> buffers;
    // Sizes run 1, 2, 3, 1, 2, 3 and so on. Nothing is released in between, so each call has to
    // make a new buffer until the pool is full.
    for (int i = 0; i < QuadBufferPool::kCapacity; ++i)
        buffers.push_back(pool.Acquire(1 + uint32_t(i % 3), 4, nullptr));
    ASSERT_EQ(pool.GetCount(), QuadBufferPool::kCapacity);
    EXPECT_EQ(buffers[0]->GetContext(), m_system->GetGuiShader()) << "no context is the gui shader";
    // Past the pool: used, not kept, and destroyed when given back (the leak check sees it).
    QuadBuffer* extra = pool.Acquire(1, 4, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(pool.GetCount(), QuadBufferPool::kCapacity);
    pool.Release(extra);
    for (QuadBuffer* buffer : buffers)
        pool.Release(buffer);
    // Nothing free holds 7: the last free one too small grows.
    QuadBuffer* grown = pool.Acquire(7, 4, nullptr);
    // The free buffers hold at most 3, so one of them must grow. The pool keeps its count because
    // a buffer is resized, not added.
    EXPECT_EQ(grown, buffers.back());
    EXPECT_EQ(grown->GetCapacity(), 7);
    EXPECT_EQ(pool.GetCount(), QuadBufferPool::kCapacity);
    // Best fit among those that hold 2: a two, not a three.
    EXPECT_EQ(pool.Acquire(2, 4, nullptr)->GetCapacity(), 2);
    // The free buffers are all for quads and the pool is full, so this one stays outside it and
    // has to be released to be destroyed.
    QuadBuffer* triangles = pool.Acquire(2, 3, nullptr);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetVerticesPerPrimitive(), 3) << "another kind of primitive is made, not kept";
    pool.Release(triangles);
}
} // namespace
