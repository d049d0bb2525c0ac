// A scene drawn through the render thread on the null device: a bucket builds two links of two
// nodes shaded by materials and the sample "Mesh" effect, filed in an octree; the tree draw
// culls the link behind the camera and draws the other's nodes in render-key order; a timed
// material visitor fades a constant over frames; the bucket's deletion leaves no device
// object of it behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Gpu/NullGpuDevice.h"
#include "RenderTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderKey.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/VisitorWorker.h"

namespace RenderTest
{
namespace
{
using namespace ZorRenderer;
using Platform::Gpu::FORMAT_G32R32F;

constexpr float kFrame = 0.25f;

class TreeEndToEndTest : public SampleDataThreadFixture
{
protected:
    Platform::Gpu::NullGpuDevice& Device()
    {
        return *static_cast<Platform::Gpu::NullGpuDevice*>(m_renderer.GetDevice());
    }
    void Frame(const std::function<void()>& queue = nullptr) { RenderThreadFixture::Frame(kFrame, queue); }
    // The bucket's "Mesh", compiled through the loading, process and render threads.
    Shader* LoadMesh(Bucket& bucket)
    {
        Shader* shader = bucket.GetShader("Mesh", "", 1);
        shader->EnsureCompiled(m_renderer, false);
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                Flush();
                return shader->IsCompiled();
            }));
        return shader;
    }
    // A square of the bucket, its two streams filled through the render thread.
    Geometry* Square(Bucket& bucket)
    {
        const InputElementDesc elements[3] = {InputElementDesc::Make("POSITION", FORMAT_FLOAT3),
                                              InputElementDesc::Make("NORMAL", FORMAT_FLOAT3),
                                              InputElementDesc::Make("TEXCOORD0", FORMAT_G32R32F)};
        Geometry* geometry = bucket.CreateGeometry(4, 2, elements, 3, false, false);
        geometry->SetBoundingRadius(1.0f);
        const float vertices[4][8] = {{-1, 1, 0, 0, 0, -1, 0, 0},
                                      {1, 1, 0, 0, 0, -1, 1, 0},
                                      {1, -1, 0, 0, 0, -1, 1, 1},
                                      {-1, -1, 0, 0, 0, -1, 0, 1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t stream = 0; stream < geometry->GetStreamCount(); ++stream)
        {
            const bool index = (geometry->GetStream(stream)->m_flags & BBF_RESOURCE_INDEXBUFFER) != 0;
            BufferUpdatePtr block =
                RenderThread::AllocGeometryStreamUpdate(geometry, stream, 0, index ? 6 : 4);
            EXPECT_NE(block, nullptr);
            if (!block)
                return geometry;
            std::memcpy(block->data, index ? static_cast<const void*>(indices) : vertices,
                        index ? sizeof(indices) : sizeof(vertices));
            m_thread->UpdateBuffer(std::move(block));
        }
        return geometry;
    }
    static BufferReference* VertexStream(const Geometry& geometry)
    {
        for (uint32_t i = 0; i < geometry.GetStreamCount(); ++i)
            if (geometry.GetStream(i)->m_flags & BBF_RESOURCE_VERTEXBUFFER)
                return geometry.GetStream(i);
        return nullptr;
    }
};

TEST_F(TreeEndToEndTest, ABucketsSceneIsCulledDrawnInKeyOrderFadedAndReleased)
{
    const size_t buffersBefore = Device().GetBufferCount();
    Bucket* bucket = m_thread->CreateBucket("Scene");
    ASSERT_NE(bucket, nullptr);
    Shader* shader = LoadMesh(*bucket);
    ASSERT_TRUE(shader->IsCompiled());

    // Ahead of the camera and behind it; two nodes each, the second farther along the link.
    Link ahead, behind;
    ahead.SetPosition(Common::FixedVector3::FromVector3({0.0f, 0.0f, 100.0f}));
    behind.SetPosition(Common::FixedVector3::FromVector3({0.0f, 0.0f, -300.0f}));
    std::vector<Material*> materials;
    for (Link* link : {&ahead, &behind})
    {
        for (const float along : {30.0f, 0.0f})
        {
            DrawGeometry* drawGeometry = bucket->CreateDrawGeometry(Square(*bucket), shader, nullptr, 0, 0);
            auto* material = new Material();
            const InputElementDesc ambient =
                InputElementDesc::Make("AMBIENT", Platform::Gpu::FORMAT_A32B32G32R32F);
            material->CreateStreamBuffer(&ambient, 1);
            drawGeometry->m_property.AddModifier(material);
            drawGeometry->m_property.Init();
            materials.push_back(material);
            Node node;
            node.SetName(bucket->CopyString(along == 0.0f ? "Near" : "Far"));
            node.offset = {0.0f, 0.0f, along};
            node.drawGeometry = drawGeometry;
            link->AddNode(node);
        }
    }
    LOctreeRoot octree;
    octree.AdoptLink(nullptr, &ahead);
    octree.AdoptLink(nullptr, &behind);

    Camera camera;
    camera.SetPerspective(1.0f, 57.29578f, 1.0f, 1000.0f);
    camera.SetOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, true);
    // What the keys of the visible nodes put first.
    const LinkState state(ahead);
    std::vector<std::pair<uint64_t, const Geometry*>> expected;
    for (const Node& node : state.nodes)
        expected.emplace_back(RenderKey::Compute(state, node, camera, *shader),
                              node.drawGeometry->GetGeometry());
    std::sort(expected.begin(), expected.end());

    LOctreeRoot* roots[] = {&octree, nullptr};
    m_settings->ClearTrace();
    Frame(
        [&]
        {
            EXPECT_TRUE(m_thread->AddRenderTreeWork(roots, &camera, nullptr, RenderStep(), false, 1, nullptr,
                                                    nullptr, 0));
        });
    std::vector<std::string> drawn;
    for (const std::string& line : m_settings->GetTrace())
        if (line.rfind("SetStreamSource 0 ", 0) == 0)
            drawn.push_back(line.substr(18, line.find(' ', 18) - 18));
    std::vector<std::string> order;
    for (const auto& [key, geometry] : expected)
        order.push_back(std::to_string(VertexStream(*geometry)->m_deviceBuffer));
    EXPECT_EQ(drawn, order);
    EXPECT_EQ(m_settings->CountTraced("DrawIndexedPrimitive"), 2u);
    for (const Node& node : behind.GetNodes())
    {
        const std::string buffer =
            std::to_string(VertexStream(*node.drawGeometry->GetGeometry())->m_deviceBuffer);
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), buffer), drawn.end());
    }

    // A fade of the first material's ambient over half a second, one frame of 0.25 s at a time.
    const float target[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    std::vector<float> reds;
    m_thread->AddVisitorWork(materials[0], MaterialVisitor("AMBIENT", target, 4, 1, 0, 0.5f, 4, false),
                             bucket);
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(
            [&] {
                m_thread->AddRenderTreeWork(roots, &camera, nullptr, RenderStep(), false, 1, nullptr, nullptr,
                                            0);
            });
        float value[4] = {};
        materials[0]->GetStreamBuffer().GetValue("AMBIENT", value, 1, 0);
        reds.push_back(value[0]);
    }
    // Applied at 0 s in the first frame and again in the frame its flush ends (0.25 s: halfway
    // by the smoothstep), then at 0.5 s the target, and gone.
    EXPECT_FLOAT_EQ(reds[0], 0.5f);
    EXPECT_EQ(reds[1], 1.0f);
    EXPECT_EQ(reds.back(), 1.0f);

    // A node drawn at once, culled or not.
    const std::string behindBuffer =
        std::to_string(VertexStream(*behind.GetNodes()[0].drawGeometry->GetGeometry())->m_deviceBuffer);
    m_settings->ClearTrace();
    Frame([&] { EXPECT_TRUE(m_thread->AddRenderImmediateWork(&camera, behind.GetNodes()[0].drawGeometry)); });
    EXPECT_EQ(m_settings->CountTraced("DrawIndexedPrimitive"), 1u);
    EXPECT_TRUE(m_settings->Traced("SetStreamSource 0 " + behindBuffer + " "));

    // Property updates run only while the caller's state word is 1.
    std::atomic<uint32_t> stateWord{0};
    Common::CMutex lock;
    const std::vector<LinkState> states = {LinkState(ahead)};
    for (const uint32_t word : {0u, 1u})
    {
        SCOPED_TRACE(word);
        stateWord = word;
        m_thread->UpdateProperties(camera, {7}, &states, &stateWord, &lock, 0.5f, 2.0f);
        float delta = 0.0f;
        ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { delta = m_renderer.GetFrameDelta(); }));
        EXPECT_EQ(delta == 0.5f, word == 1);
    }

    octree.Clear();
    Common::CLogCapture log;
    m_thread->DeleteBucket(bucket);
    ASSERT_TRUE(WaitForBucketDeletion(*m_thread, log));
    EXPECT_EQ(Device().GetBufferCount(), buffersBefore);
}
} // namespace
} // namespace RenderTest
