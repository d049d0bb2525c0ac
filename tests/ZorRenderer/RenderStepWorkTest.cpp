// A step tree collected and executed by a render-thread work over what the culler and the
// sphere test keep of an octree, on the null device: the root binds its target with both
// options, clears, draws the three links ahead in key order (the one behind is culled),
// resolves into its copy texture, then runs the child of the mask's bit and not the other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "Common/ScopeLock.h"
#include "DrawTestSupport.h"
#include "RenderTestSupport.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Culler.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderStep.h"

namespace RenderTest
{
namespace
{
// Builds real links in an octree and draws them through a step on the render thread. Shaders,
// buffers and textures are made inside RunOnRenderThread and kept in the vectors below until
// TearDown; CullInto then turns the octree into the list a step collects from. The trace is read
// back on the test's thread once the frame is done.
class RenderStepWorkTest : public RenderThreadFixture
{
protected:
    // The resources are let go on the render thread, where they were made, so this has to come
    // before the base teardown, while the thread and the renderer can still be used.
    void TearDown() override
    {
        RunOnRenderThread(*m_thread,
                          [&]
                          {
                              ReleaseDrawResources(m_renderer, m_drawGeometries, m_shaders, m_geometries);
                              for (BufferReference* reference : m_references)
                                  if (reference->GetReferenceCount() > 0)
                                      m_renderer.ReleaseReference(reference);
                          });
        m_octree.Clear();
        RenderThreadFixture::TearDown();
    }
    Platform::Gpu::NullGpuDevice& Device()
    {
        // The cast relies on this fixture's renderer running on the null device.
        return *static_cast<Platform::Gpu::NullGpuDevice*>(m_renderer.GetDevice());
    }
    // On the render thread: a shader of one technique and the sort bias.
    Shader* MakeShader(const std::string& name, int32_t bias)
    {
        Platform::Gpu::EffectDesc desc;
        desc.parameters.push_back(FloatParameter("Tint", "COLOR", 1, 4));
        desc.techniques.push_back(Technique("Default", {"P0"}, {"Tint"}));
        // Held by pointer, so the address returned stays good when the vector grows.
        m_shaders.push_back(std::make_unique<Shader>());
        Shader* shader = m_shaders.back().get();
        shader->SetName(name.c_str(), "", 0);
        shader->SetEffect(Device().CreateEffect(desc, nullptr));
        shader->SetSortBias(bias);
        return shader;
    }
    // Makes a buffer of count elements of one format. The size follows from the layout: 30 indices
    // of 2 bytes make 60 bytes, 12 vertices of four floats make 192.
    BufferReference* MakeStream(uint32_t flags, int32_t format, uint32_t count)
    {
        const InputElementDesc element = InputElementDesc::Make("V", format);
        InputLayout* layout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
        m_references.push_back(
            NewCountedReference(flags, BUFFER_ACCESS_STATIC, count * layout->GetSize(), layout));
        EXPECT_TRUE(m_renderer.CreateDeviceBuffer(m_references.back()));
        // Nothing here fills the buffer, so it is marked valid by hand to make the geometry count
        // as ready.
        m_references.back()->MarkValid();
        return m_references.back();
    }
    // On the render thread: a link at the position with one node of a ready geometry and the
    // shader, drawn in steps 0 and 5.
    void AddLink(Link& link, const Common::Vector3& position, Shader* shader)
    {
        m_geometries.push_back(std::make_unique<Geometry>());
        Geometry* geometry = m_geometries.back().get();
        geometry->InstallStreams(
            MakeStreamPair(MakeStream(BBF_RESOURCE_INDEXBUFFER, ZorRenderer::FORMAT_L16, 30),
                           MakeStream(BBF_RESOURCE_VERTEXBUFFER, FORMAT_A32B32G32R32F, 12)));
        // The sphere test in CullInto works with this radius. At 2 it is small against distances
        // of 100 and more, so no link is a borderline case.
        geometry->SetBoundingRadius(2.0f);
        m_drawGeometries.push_back(std::make_unique<DrawGeometry>());
        DrawGeometry* drawGeometry = m_drawGeometries.back().get();
        drawGeometry->Init(geometry, shader, 0, 0);
        drawGeometry->m_property.Init();
        // Step 0 is for the root and step 5 for the child with the id 37.
        drawGeometry->m_property.SetStep(0);
        drawGeometry->m_property.SetStep(5);
        Node node;
        node.drawGeometry = drawGeometry;
        link.AddNode(node);
        // Set before the link is handed over, so the octree meets it at its final place. The
        // octree is given the address, so the caller must not move the link afterwards; the test
        // keeps its links in a fixed array.
        link.SetPosition(Common::FixedVector3::FromVector3(position));
        m_octree.AdoptLink(nullptr, &link);
    }
    // On the render thread: a render-target texture of the name.
    Texture* MakeTarget(const char* name)
    {
        m_textures.push_back(std::make_unique<Texture>());
        Texture* texture = m_textures.back().get();
        texture->m_desc.SetName(name);
        const InputElementDesc element = InputElementDesc::Make("V", FORMAT_A8R8G8B8);
        // The size is 0 because a texture is described by the width, height and level count set
        // below.
        texture->m_pRef =
            NewCountedReference(BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, 0,
                                InputLayoutTree::GetInstance().GetLayout(&element, 1));
        texture->m_pRef->m_width = 16;
        texture->m_pRef->m_height = 16;
        texture->m_pRef->m_level = 1;
        // Recorded here as well, so that TearDown finds it among the references to release.
        m_references.push_back(texture->m_pRef);
        return texture;
    }
    // The cells the culler keeps, then the nodes the sphere test keeps, as the step's list.
    void CullInto(CullingList& list, std::vector<LinkState>& snapshots)
    {
        // Held for the whole walk, because the cells and links read below belong to the octree.
        Common::MT::CScopeLock<Common::CMutex> lock(m_octree.GetLock());
        FrustumPlanes planes;
        Frustum::ComputePlanes(m_camera.GetFrustum(), m_camera.GetView(), m_camera.GetPosition(), planes);
        Culler::Cells cells;
        Culler::Collect(m_octree, planes, cells, true);
        // The items point into the snapshots, so the vector must not reallocate while it is
        // filled. Eight places are enough for the four links of the test.
        snapshots.reserve(8);
        for (const LOctreeRoot::Cell* cell : cells)
            for (int i = 0; i < cell->GetLinkCount(); ++i)
            {
                const Link& link = *cell->links[i];
                // The link is copied, and the items refer to the nodes of the copy. They stay
                // usable after the lock is gone, for as long as the caller keeps the snapshots.
                snapshots.emplace_back(link);
                // The cells give a coarse choice; each node is then tested by its own sphere,
                // placed by the position and rotation of the link.
                for (const Node& node : snapshots.back().nodes)
                    if (Frustum::IntersectsSphere(planes, planes.reference, link.GetPosition(),
                                                  link.GetRotation(), node.position,
                                                  node.drawGeometry->GetRadius()))
                        list.items.push_back({&snapshots.back(), 0, &node});
            }
    }
    // The start index lets a caller look past a known line, which is needed where the root and the
    // child begin the same shader.
    int First(const std::string& text, int from = 0) const
    {
        const std::vector<std::string> trace = m_settings->GetTrace();
        for (size_t i = size_t(from); i < trace.size(); ++i)
            if (trace[i].rfind(text, 0) == 0)
                return int(i);
        return -1;
    }
    static std::string Begin(const Shader* shader)
    {
        return "Effect " + std::to_string(shader->GetEffectValue()) + " Begin ";
    }

    Camera m_camera;
    LOctreeRoot m_octree{1024.0f, 3};
    std::vector<std::unique_ptr<Shader>> m_shaders;
    std::vector<std::unique_ptr<Geometry>> m_geometries;
    std::vector<std::unique_ptr<DrawGeometry>> m_drawGeometries;
    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<BufferReference*> m_references;
};
} // namespace

TEST_F(RenderStepWorkTest, TheTreeOfACulledListDrawsInKeyOrderResolvesAndRunsTheMasksChild)
{
    m_camera.SetPerspective(1.0f, 90.0f, 1.0f, 1000.0f);
    // Looks along +Y with +Z up, so a positive y is ahead and a negative one behind.
    m_camera.SetOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    Link links[4];
    Shader* shaders[4] = {};
    Texture* scene = nullptr;
    Texture* copy = nullptr;
    ASSERT_TRUE(
        RunOnRenderThread(*m_thread,
                          [&]
                          {
                              // Ahead with the biases 3, 1, 2; behind the camera.
                              const int32_t biases[4] = {3, 1, 2, 0};
                              // The last link is behind and has the lowest bias, 0: if the culling
                              // let it through, it would be drawn first.
                              const float along[4] = {100.0f, 120.0f, 140.0f, -100.0f};
                              for (int i = 0; i < 4; ++i)
                              {
                                  shaders[i] = MakeShader("Shader" + std::to_string(i), biases[i]);
                                  // x runs -15, -5, 5, 15, a small sideways spread against a
                                  // distance of 100 or more, so the three links ahead stay well
                                  // inside the view.
                                  AddLink(links[i], {float(i) * 10.0f - 15.0f, along[i], 0.0f}, shaders[i]);
                              }
                              scene = MakeTarget("Scene");
                              copy = MakeTarget("Copy");
                              m_renderer.AddRenderTarget(scene, true, true, false);
                              // Adding a target also binds it, so the back buffer is put back; the
                              // root's own binding is then a real change.
                              m_renderer.SetRenderTarget(nullptr, false, 0, false);
                          }));
    // Done before the frame, so that the cull finds the links in their cells.
    m_octree.ApplyQueuedCommands();

    RenderStep::Params params;
    params.name = "Root";
    params.target = scene;
    params.clearColour = true;
    // Element 0 is alpha. The other three stay 0, which gives the opaque black 0xFF000000 looked
    // for in the trace.
    params.colour[0] = 1.0f;
    params.clearDepth = true;
    // The root's target is copied into this texture once the root's items are drawn and before any
    // child runs.
    params.resolveTexture = copy;
    params.targetOption2 = 1;
    params.fullViewport = false;
    RenderStep root(params);
    uint32_t rootStats[2] = {99, 99};
    root.SetStatisticsTarget(&rootStats);
    RenderStepDesc childDesc;
    childDesc.id = 37; // bit 5
    uint32_t childStats[2] = {99, 99};
    root.AddChild(RenderStep(childDesc))->SetStatisticsTarget(&childStats);
    childDesc.id = 6;
    uint32_t skippedStats[2] = {99, 99};
    root.AddChild(RenderStep(childDesc))->SetStatisticsTarget(&skippedStats);
    const uint32_t mask = 1u << 5;

    // Creating and binding the targets left lines in the trace that would upset the searches
    // below.
    m_settings->ClearTrace();
    size_t listed = 0;
    Frame(0.016f,
          [&]
          {
              // The work captures the test's locals by reference, so they must outlive it; the
              // expectations are read after Frame has returned.
              m_thread->AddWork(MakeRenderWork(
                  [&]
                  {
                      // The list and the snapshots share the scope of Collect and Execute, because
                      // the collected items lead back to them until the last draw.
                      CullingList list;
                      std::vector<LinkState> snapshots;
                      CullInto(list, snapshots);
                      listed = list.items.size();
                      root.Collect(list, m_camera, mask);
                      root.Execute(&m_renderer, nullptr, mask);
                  },
                  RenderWorkerBase::QUEUE_RENDER));
          });
    EXPECT_EQ(listed, 3u);
    const int bind = First("SetRenderTarget 0 ");
    const int clear = First("Clear ");
    ASSERT_GE(bind, 0);
    ASSERT_GT(clear, bind);
    // Colour, depth and stencil: black of full alpha, depth 1.
    EXPECT_NE(m_settings->GetTrace()[size_t(clear)].find(" 0xFF000000 1 0"), std::string::npos);
    EXPECT_EQ(m_settings->CountTraced("Clear "), 1u);
    // Bias 1, 2, 3: links 1, 2, 0; the one behind never draws.
    const int firstDraw = First(Begin(shaders[1]), clear);
    ASSERT_GT(firstDraw, clear);
    EXPECT_GT(First(Begin(shaders[2])), firstDraw);
    EXPECT_GT(First(Begin(shaders[0])), First(Begin(shaders[2])));
    // Its shader exists and is ready, so the absence is due to the culling.
    EXPECT_EQ(First(Begin(shaders[3])), -1);
    // The copy after the root's draws, the child's draws after it.
    const int resolve = First("StretchRect ");
    ASSERT_GT(resolve, First(Begin(shaders[0])));
    // Shader 1 begins once for the root and once for the child. Searching from the copy onwards
    // finds the second one.
    EXPECT_GT(First(Begin(shaders[1]), resolve), resolve);
    // Three draws for the root and three for the child; the step with id 6 adds none.
    EXPECT_EQ(m_settings->CountTraced("DrawIndexedPrimitive"), 6u);
    EXPECT_EQ(rootStats[0], 3u);
    EXPECT_EQ(rootStats[1], 3u);
    EXPECT_EQ(childStats[0], 3u);
    EXPECT_EQ(childStats[1], 3u);
    EXPECT_EQ(skippedStats[0], 99u);
}
} // namespace RenderTest
