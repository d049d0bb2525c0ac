// The game renderer on OpenGL under a real X server (Xvfb in CI): the built "Mesh" effect draws
// lit, textured quads into the game window, immediately and as one instanced draw, and the
// window read back from the X server shows the picture the scene's own numbers give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Src/Gfx/Renderer.h"
#include "Support/DeviceRefusals.h"
#include "Support/GlTestSupport.h"
#include "Support/WindowCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/BufferTestSupport.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureDesc.h"
#include "ZorRenderer/TextureHolder.h"
#include "tools/dds/DDSWriter.h"

using namespace ZorRenderer;
using namespace RenderTest;
using Platform::Gpu::FORMAT_A32B32G32R32F;
using Platform::Gpu::FORMAT_G32R32F;

namespace
{
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;
constexpr uint32_t kClear = 0xFF2060A0u;
// The texture's quadrants, top left, top right, bottom left, bottom right (0xAARRGGBB).
constexpr uint32_t kQuadrants[4] = {0xFFC83214u, 0xFF28B43Cu, 0xFF1E46DCu, 0xFFDCD278u};
constexpr uint32_t kTextureSize = 8;
constexpr float kAmbient[4] = {0.25f, 0.2f, 0.3f, 1.0f};
constexpr float kLightColour[4] = {0.7f, 0.8f, 0.6f, 1.0f};
// The direction the light travels in.
constexpr float kLightDir[3] = {0.6f, 0.0f, 0.8f};
// A pixel this close to an edge of a quad or of a quadrant is not compared.
constexpr float kEdge = 2.0f;
constexpr int kTolerance = 3;

using Matrix = std::array<float, 16>;

// Row-major with the translation in the fourth row; the row vector times the matrix.
Matrix Translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A turn about the vertical axis (sine s, cosine c), then the translation.
Matrix TurnedAboutY(float s, float c, float x, float y, float z)
{
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1};
}

// World units to device clip space: x over ±160, y over ±120 (up), z over [0, 100].
Matrix Orthographic()
{
    return {1.0f / 160, 0, 0, 0, 0, 1.0f / 120, 0, 0, 0, 0, 1.0f / 100, 0, 0, 0, 0, 1};
}

// The light a face of the turned normal (0, 0, -1) × world gets: ambient + colour × N·L.
std::array<float, 3> LightOf(const Matrix& world)
{
    const float n[3] = {-world[8], -world[9], -world[10]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float dot = -(n[0] * kLightDir[0] + n[1] * kLightDir[1] + n[2] * kLightDir[2]) / length;
    const float lit = std::max(dot, 0.0f);
    return {kAmbient[0] + kLightColour[0] * lit, kAmbient[1] + kLightColour[1] * lit,
            kAmbient[2] + kLightColour[2] * lit};
}

uint32_t Shade(uint32_t texel, const std::array<float, 3>& light)
{
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c)
    {
        const float channel = float((texel >> (16 - 8 * c)) & 0xFF) * light[size_t(c)];
        colour |= uint32_t(std::min(255.0f, std::round(channel))) << (16 - 8 * c);
    }
    return colour;
}

// The screen rectangle a quad covers, in pixels, and the colour of each of its quadrants.
struct QuadOnScreen
{
    float left, top, right, bottom;
    uint32_t colours[4];
};

// What a pixel must show, or nothing to check (near an edge).
bool Expected(const std::vector<QuadOnScreen>& quads, uint32_t x, uint32_t y, uint32_t& colour)
{
    const float px = float(x) + 0.5f;
    const float py = float(y) + 0.5f;
    for (const QuadOnScreen& quad : quads)
    {
        const float midX = (quad.left + quad.right) / 2;
        const float midY = (quad.top + quad.bottom) / 2;
        const auto near = [](float value, float edge) { return std::fabs(value - edge) < kEdge; };
        if (near(px, quad.left) || near(px, quad.right) || near(py, quad.top) || near(py, quad.bottom))
            return false;
        if (px < quad.left || px > quad.right || py < quad.top || py > quad.bottom)
            continue;
        if (near(px, midX) || near(py, midY))
            return false;
        colour = quad.colours[(py > midY ? 2 : 0) + (px > midX ? 1 : 0)];
        return true;
    }
    colour = kClear & 0xFFFFFFu;
    return true;
}

// The first pixel that differs by more than the tolerance in a channel; empty when none.
std::string Mismatch(const std::vector<QuadOnScreen>& quads, const std::vector<uint32_t>& pixels)
{
    size_t compared = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            uint32_t expected = 0;
            if (!Expected(quads, x, y, expected))
                continue;
            ++compared;
            const uint32_t shown = pixels[size_t(y) * kWidth + x];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((shown >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > kTolerance)
                {
                    char text[96];
                    std::snprintf(text, sizeof(text), "pixel %u, %u shows 0x%06X, expected 0x%06X", x, y,
                                  shown, expected);
                    return text;
                }
        }
    return compared > kWidth * kHeight / 2 ? std::string() : "too few pixels compared";
}

class RendererPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        m_previousData = GetRendererDataProvider().GetDataFolder();
        GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
        ASSERT_TRUE(m_renderer.Init(int(kWidth), int(kHeight), false, false));
        ASSERT_STREQ(Device().GetGpuSystem()->GetBackendName(), "opengl");
        m_window = Thread().GetWindow().GetHandle();
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        if (!GlTest::HasDisplay())
            return;
        OnRenderThread(
            [this]
            {
                for (auto& draw : m_draws)
                    draw->m_property.Release(Device());
                for (auto& geometry : m_geometries)
                    geometry->ReleaseStreams(Device());
            });
        for (PropertyModifier* modifier : m_held)
            modifier->Release();
        m_renderer.Shutdown();
        EXPECT_EQ(TestSupport::DeviceRefusals(m_log), "") << "the device refused what the test asked of it";
        GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }

    RenderThread& Thread() { return *m_renderer.GetRenderThread(); }
    Renderer& Device() { return *m_renderer.GetDevice(); }
    void OnRenderThread(const std::function<void()>& body) { ASSERT_TRUE(RunOnRenderThread(Thread(), body)); }

    // The default bucket's "Mesh", through the loading, process and render threads.
    Shader* LoadMesh()
    {
        Shader* shader = Thread().GetDefaultBucket()->GetShader("Mesh", "", 1);
        // Its file may already be through the loading threads by now, or still on its way.
        shader->EnsureCompiled(Device(), false);
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                OnRenderThread([] {});
                return shader->IsCompiled();
            }));
        return shader;
    }
    // A ready stream of the bytes, made and filled on the render thread.
    BufferReference* Stream(uint32_t flags, InputLayout* layout, const void* bytes, uint32_t size)
    {
        BufferReference* stream = NewCountedReference(flags, BUFFER_ACCESS_STATIC, size, layout);
        OnRenderThread(
            [&]
            {
                ASSERT_TRUE(Device().CreateDeviceBuffer(stream));
                void* mapped = Device().LockBuffer(stream, 0, 0, false, false);
                ASSERT_NE(mapped, nullptr);
                std::memcpy(mapped, bytes, size);
                Device().UnlockBuffer(stream);
                stream->MarkValid();
            });
        return stream;
    }
    // A square of side size facing -z, texture coordinates from its top left, wound
    // clockwise on the screen.
    Geometry* Square(float size)
    {
        const float h = size / 2;
        const float vertices[4][8] = {{-h, h, 0, 0, 0, -1, 0, 0},
                                      {h, h, 0, 0, 0, -1, 1, 0},
                                      {h, -h, 0, 0, 0, -1, 1, 1},
                                      {-h, -h, 0, 0, 0, -1, 0, 1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        const InputElementDesc elements[3] = {InputElementDesc::Make("POSITION", FORMAT_FLOAT3),
                                              InputElementDesc::Make("NORMAL", FORMAT_FLOAT3),
                                              InputElementDesc::Make("TEXCOORD0", FORMAT_G32R32F)};
        const InputElementDesc index = InputElementDesc::Make("INDICE", ZorRenderer::FORMAT_L16);
        BufferReference* vertexStream =
            Stream(BBF_RESOURCE_VERTEXBUFFER, InputLayoutTree::GetInstance().GetLayout(elements, 3), vertices,
                   sizeof(vertices));
        BufferReference* indexStream =
            Stream(BBF_RESOURCE_INDEXBUFFER, InputLayoutTree::GetInstance().GetLayout(&index, 1), indices,
                   sizeof(indices));
        m_geometries.push_back(std::make_unique<Geometry>());
        m_geometries.back()->InstallStreams(MakeStreamPair(indexStream, vertexStream));
        // The geometry took its own counts.
        vertexStream->DecrementCount();
        indexStream->DecrementCount();
        return m_geometries.back().get();
    }
    // The bucket's texture of four flat quadrants, uploaded through the render thread.
    Texture* Quadrants()
    {
        Texture* texture = Thread().GetDefaultBucket()->GetTexture(
            ZorRenderer::TextureDesc("3d/textures/quadrants.dds", "DIFFUSE"));
        BufferReference* reference = texture->m_pRef;
        const InputElementDesc texel = InputElementDesc::Make("TEXEL", Platform::Gpu::FORMAT_A8R8G8B8);
        reference->m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
        reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&texel, 1);
        reference->m_width = kTextureSize;
        reference->m_height = kTextureSize;
        reference->m_level = 1;
        OnRenderThread([&] { EXPECT_TRUE(Device().CreateDeviceBuffer(reference)); });
        std::vector<uint32_t> texels(kTextureSize * kTextureSize);
        for (uint32_t y = 0; y < kTextureSize; ++y)
            for (uint32_t x = 0; x < kTextureSize; ++x)
                texels[y * kTextureSize + x] =
                    kQuadrants[(y >= kTextureSize / 2 ? 2 : 0) + (x >= kTextureSize / 2 ? 1 : 0)];
        BufferUpdatePtr update = AllocateBufferUpdate(reference, uint32_t(texels.size() * 4));
        std::memcpy(update->data, texels.data(), texels.size() * 4);
        Thread().UpdateBuffer(std::move(update));
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                OnRenderThread([] {});
                return (reference->GetStatus() & BUFFER_STATUS_READY) != 0;
            }));
        return texture;
    }
    template <typename T> T* Held()
    {
        auto* modifier = new T();
        modifier->AddRef();
        m_held.push_back(modifier);
        return modifier;
    }
    // Matrices and light of one face.
    Material* SceneMaterial(const Matrix& world)
    {
        const InputElementDesc elements[5] = {InputElementDesc::Make("WORLD", FORMAT_MATRIX4X4),
                                              InputElementDesc::Make("PROJECTION", FORMAT_MATRIX4X4),
                                              InputElementDesc::Make("LIGHTDIR", FORMAT_FLOAT3),
                                              InputElementDesc::Make("LIGHTCOLOR", FORMAT_A32B32G32R32F),
                                              InputElementDesc::Make("AMBIENT", FORMAT_A32B32G32R32F)};
        auto* material = Held<Material>();
        material->CreateStreamBuffer(elements, 5);
        const Matrix projection = Orthographic();
        Material::StreamBuffer& block = material->GetStreamBuffer();
        block.SetValue("WORLD", world.data(), 1, 0);
        block.SetValue("PROJECTION", projection.data(), 1, 0);
        block.SetValue("LIGHTDIR", kLightDir, 1, 0);
        material->SetVec4("LIGHTCOLOR", kLightColour);
        material->SetVec4("AMBIENT", kAmbient);
        return material;
    }
    DrawGeometry* Draw(Geometry* geometry, Shader* shader, std::initializer_list<PropertyModifier*> modifiers)
    {
        m_draws.push_back(std::make_unique<DrawGeometry>());
        DrawGeometry* draw = m_draws.back().get();
        draw->Init(geometry, shader, 0, 0);
        for (PropertyModifier* modifier : modifiers)
            draw->m_property.AddModifier(modifier);
        draw->m_property.Init();
        return draw;
    }
    // Frames of clear and body until the window shows no mismatch (it maps asynchronously);
    // the last mismatch after ten seconds.
    std::string RenderUntilShown(const std::function<void()>& body, const std::vector<QuadOnScreen>& quads)
    {
        std::string mismatch = "nothing captured";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame)
        {
            Thread().AddBeginSceneWork(0.016f, float(frame));
            Thread().AddWork(MakeRenderWork(
                [&]
                {
                    Device().Clear(kClear, 1.0f, true, true);
                    body();
                },
                RenderWorkerBase::QUEUE_RENDER));
            Thread().AddEndSceneWork();
            // The next frame's begin presents this one.
            std::atomic<bool> ran{false};
            Thread().AddBeginSceneWork(0.016f, float(frame));
            Thread().AddWork(MakeRenderWork([&ran] { ran = true; }, RenderWorkerBase::QUEUE_RENDER));
            Thread().AddEndSceneWork();
            if (!WaitUntil([&ran] { return ran.load(); }))
                return "the render thread stalled";
            std::vector<uint32_t> pixels;
            if (!TestSupport::CaptureWindow(m_window, pixels, kWidth, kHeight))
                continue;
            mismatch = Mismatch(quads, pixels);
            if (mismatch.empty())
                return mismatch;
        }
        return mismatch;
    }

    // Everything logged from the start to the shut-down.
    const Common::CLogCapture m_log;
    Gnar::Gfx::CRenderer m_renderer;
    void* m_window = nullptr;
    std::string m_previousData;
    std::vector<std::unique_ptr<Geometry>> m_geometries;
    std::vector<std::unique_ptr<DrawGeometry>> m_draws;
    std::vector<PropertyModifier*> m_held;
};

QuadOnScreen OnScreen(float left, float top, float width, float height, const Matrix& world)
{
    const std::array<float, 3> light = LightOf(world);
    QuadOnScreen quad{left, top, left + width, top + height, {}};
    for (int q = 0; q < 4; ++q)
        quad.colours[q] = Shade(kQuadrants[q], light);
    return quad;
}
} // namespace

TEST_F(RendererPictureTest, LitTexturedQuadsReachTheWindowAsTheSceneComputes)
{
    Shader* mesh = LoadMesh();
    ASSERT_TRUE(mesh->IsCompiled());
    Geometry* square = Square(100.0f);
    Texture* texture = Quadrants();
    auto* holder = Held<TextureHolder>();
    holder->SetTexture(texture, false, false);
    // One square facing the light on the left; one turned by -60° about y on the right, half
    // as wide on the screen, its face away from the light.
    const Matrix facing = Translation(-80, 0, 50);
    const Matrix turned = TurnedAboutY(-std::sqrt(3.0f) / 2, 0.5f, 80, 0, 50);
    ASSERT_GT(LightOf(facing)[0], kAmbient[0] + 0.5f);
    ASSERT_EQ(LightOf(turned)[0], kAmbient[0]);
    DrawGeometry* lit = Draw(square, mesh, {SceneMaterial(facing), holder});
    DrawGeometry* unlit = Draw(square, mesh, {SceneMaterial(turned), holder});
    const std::vector<QuadOnScreen> quads = {OnScreen(30, 70, 100, 100, facing),
                                             OnScreen(215, 70, 50, 100, turned)};
    EXPECT_EQ(RenderUntilShown(
                  [&]
                  {
                      Device().RenderImmediate(lit, nullptr);
                      Device().RenderImmediate(unlit, nullptr);
                  },
                  quads),
              "");
}

TEST_F(RendererPictureTest, FiveItemsOfOneMaterialDrawInstancedInOneCall)
{
    Shader* mesh = LoadMesh();
    ASSERT_TRUE(mesh->IsCompiled());
    Geometry* square = Square(24.0f);
    auto* holder = Held<TextureHolder>();
    holder->SetTexture(Quadrants(), false, false);
    // The world matrix moves every instance; each row moves its own.
    const Matrix world = Translation(10, -6, 50);
    Material* shared = SceneMaterial(world);
    // Each item's row: its offset in world units.
    const float offsets[5][2] = {{-120, 80}, {-60, 40}, {0, 0}, {60, -40}, {120, -80}};
    std::vector<RenderDrawItem> items;
    std::vector<QuadOnScreen> quads;
    for (uint32_t i = 0; i < 5; ++i)
    {
        auto* row = Held<Material>();
        const InputElementDesc element = InputElementDesc::Make("INSTANCEROW", FORMAT_A32B32G32R32F);
        row->CreateStreamBuffer(&element, 1);
        const float value[4] = {offsets[i][0], offsets[i][1], 0, 0};
        row->SetVec4("INSTANCEROW", value);
        DrawGeometry* draw = Draw(square, mesh, {shared, holder, row});
        items.push_back(RenderDrawItem{uint64_t(1) << 44 | uint64_t(7) << 12 | i, draw, 0});
        quads.push_back(OnScreen(160 + 10 + offsets[i][0] - 12, 120 + 6 - offsets[i][1] - 12, 24, 24, world));
    }
    std::vector<uint32_t> draws;
    EXPECT_EQ(RenderUntilShown(
                  [&]
                  {
                      const uint32_t before = Device().GetDrawCount();
                      Device().DrawTree(items.data(), uint32_t(items.size()), nullptr, nullptr);
                      draws.push_back(Device().GetDrawCount() - before);
                  },
                  quads),
              "");
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back(), 1u);
    EXPECT_EQ(mesh->GetCurrentTechnique(), uint32_t(Shader::TECHNIQUE_INSTANCED));
}

TEST_F(RendererPictureTest, TheSampleDxt1TextureShowsItsDecodedColours)
{
    Shader* mesh = LoadMesh();
    ASSERT_TRUE(mesh->IsCompiled());
    // The sample's four flat quadrants, as the DDS tool decodes its DXT1 blocks.
    std::ifstream in(VORLUND_BINARY_DIR "/data/3d/textures/stone.dds", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const DDSTool::Image decoded =
        DDSTool::DecodeLevel(DDSTool::ReadLevel(file, 0, 0), DDSTool::Format::DXT1, 64, 64);
    ASSERT_EQ(decoded.texels.size(), 64u * 64u);
    const uint32_t colours[4] = {decoded.At(16, 16), decoded.At(48, 16), decoded.At(16, 48),
                                 decoded.At(48, 48)};
    Texture* texture =
        Thread().GetDefaultBucket()->GetTexture(ZorRenderer::TextureDesc("3d/textures/stone.dds", "DIFFUSE"));
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            OnRenderThread([] {});
            return texture->IsReady();
        }));
    auto* holder = Held<TextureHolder>();
    holder->SetTexture(texture, false, false);
    const Matrix facing = Translation(-80, 0, 50);
    DrawGeometry* draw = Draw(Square(100.0f), mesh, {SceneMaterial(facing), holder});
    QuadOnScreen quad{30, 70, 130, 170, {}};
    for (int q = 0; q < 4; ++q)
        quad.colours[q] = Shade(colours[q], LightOf(facing));
    EXPECT_EQ(RenderUntilShown([&] { Device().RenderImmediate(draw, nullptr); }, {quad}), "");
}
