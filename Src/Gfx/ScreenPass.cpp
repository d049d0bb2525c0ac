// Screen passes: the full-screen quad, its property and material, and their resize.
#include "Src/Gfx/ScreenPass.h"

#include <cstring>

#include "Common/Assert.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/SharedGeometry.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureHolder.h"

namespace Gnar::Gfx
{
namespace
{
using ZorRenderer::InputElementDesc;

// The four quad constants a pass property must declare, with the report of a missing one.
struct QuadConstant
{
    const char* name;
    const char* missing;
};
// The names here must match those CreateScreenPass selects for the material's stream buffer. That
// function walks this table once the property is complete.
constexpr QuadConstant kQuadConstants[] = {
    {"QUADOFFSET", "QuadOffset was not declared BIG NOOB!"},
    {"VIEWPORTOFFSET", "ViewportOffset was not declared BIG NOOB !"},
    {"VIEWPORTOFFSETSCALE", "ViewportOffsetScale was not declared BIG NOOB !"},
    {"QUADVIEWPORTOFFSETSCALE", "QuadViewportOffsetScale was not declared BIG NOOB !"},
};

// Looks the name up in the property's constant layout. Both outputs start at 0, and only the size
// decides: an offset of 0 is also valid for the first constant, so it can't mark a missing one. A
// property without a layout declares nothing.
bool Declares(const ZorRenderer::Property& property, const char* name)
{
    const ZorRenderer::InputLayout* layout = property.GetConstantLayout();
    if (!layout)
        return false;
    uint32_t offset = 0, size = 0;
    layout->GetOffsetAndSize(name, false, offset, size);
    return size != 0;
}

} // namespace

// Takes a count of its own on the material, which the destructor gives back. A null material is
// accepted, and ResizeScreenPass then leaves the pass alone.
ScreenPass::ScreenPass(ZorRenderer::DrawGeometry* drawGeometry, ZorRenderer::Material* material)
    : m_pDrawGeometry(drawGeometry), m_pMaterial(material)
{
    if (m_pMaterial)
        m_pMaterial->AddRef();
}

// Only the material's count is given back; the draw geometry is left as it is. A copied pass would
// release the same count twice, which is why copying is deleted.
ScreenPass::~ScreenPass()
{
    if (m_pMaterial)
        m_pMaterial->Release();
}

ZorRenderer::Geometry* CreateScreenQuad(ZorRenderer::Bucket& bucket)
{
    // The two elements add up to five floats, 20 bytes, and must keep the order of the columns in
    // the vertex table below.
    const InputElementDesc elements[2] = {InputElementDesc::Make("POSITION", ZorRenderer::FORMAT_FLOAT3),
                                          InputElementDesc::Make("TEXCOORD0", Platform::Gpu::FORMAT_G32R32F)};
    ZorRenderer::Geometry* quad = bucket.CreateGeometry(4, 2, elements, 2, false, false);
    // v is 1 at y = -1 and 0 at y = 1, so the texture's first row lands at the top of the screen.
    const float vertices[4][5] = {
        {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f},
        {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    // Two triangles share the diagonal from corner 0 to corner 2, and both run the same way round.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    UploadGeometryStream(*quad, ZorRenderer::BBF_RESOURCE_VERTEXBUFFER, vertices, sizeof(vertices));
    UploadGeometryStream(*quad, ZorRenderer::BBF_RESOURCE_INDEXBUFFER, indices, sizeof(indices));
    quad->SetBoundingRadius(1.0f);
    return quad;
}

ZorRenderer::Property* CreatePassProperty(ZorRenderer::Bucket& bucket,
                                          const std::vector<InputElementDesc>& layout)
{
    return bucket.CreateProperty(layout.data(), uint32_t(layout.size()), nullptr, 0, nullptr, 0);
}

ScreenPass* CreateScreenPass(CRenderer& renderer, const char* shaderSheet, uint32_t width, uint32_t height,
                             ZorRenderer::Property*& property,
                             ZorRenderer::PropertyModifier* const* modifiers,
                             ZorRenderer::Texture* const* textures)
{
    // Each side falls back by itself: a width of 0 with a height of 256 gives the back buffer's
    // width by 256. This has to come before the divisions for QUADOFFSET.
    if (width == 0)
        width = renderer.GetWidth();
    if (height == 0)
        height = renderer.GetHeight();
    ZorRenderer::Bucket& bucket = *renderer.GetBucket();
    ZorRenderer::Geometry* quad = CreateScreenQuad(bucket);
    // The slot is a reference, so a property made here is handed back to the caller. A property
    // passed in is extended instead, and using it for a second pass adds a second material to it.
    if (!property)
        property = CreatePassProperty(bucket, CRenderer::GetViewDeclarations());
    for (; modifiers && *modifiers; ++modifiers)
        property->AddModifier(*modifiers);
    for (; textures && *textures; ++textures)
    {
        auto* holder = new ZorRenderer::TextureHolder();
        holder->SetTexture(*textures, false, false);
        property->AddModifier(holder);
    }
    auto* material = new ZorRenderer::Material();
    // The selected declarations are used within this one statement, so a returned temporary lives
    // until the call is done. The 4 has to equal the number of names listed.
    material->CreateStreamBuffer(CRenderer::SelectViewDeclarations({"VIEWPORTOFFSET", "VIEWPORTOFFSETSCALE",
                                                                    "QUADVIEWPORTOFFSETSCALE", "QUADOFFSET"})
                                     .data(),
                                 4);
    // The quad spans 2 units from -1 to 1, so 1 / width is half a pixel of the pass. A width of
    // 1280 gives 0.00078125.
    material->SetVec2("QUADOFFSET", 1.0f / float(width), 1.0f / float(height));
    const float wholeScale[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    material->SetVec4("VIEWPORTOFFSETSCALE", wholeScale);
    property->AddModifier(material);
    // This checks the property, not the material, so it catches a property passed in with a layout
    // that lacks a constant. Each missing name is reported separately and the pass is still built.
    for (const QuadConstant& constant : kQuadConstants)
        if (!Declares(*property, constant.name))
            Common::ShowAssert(constant.missing);
    ZorRenderer::Shader* shader = renderer.GetShader(&bucket, shaderSheet);
    ZorRenderer::DrawGeometry* draw = bucket.CreateDrawGeometry(quad, shader, property, 0, 2);
    return new ScreenPass(draw, material);
}

void ResizeScreenPass(const CRenderer& renderer, uint32_t width, uint32_t height, ScreenPass& pass)
{
    // A size of 0 keeps the previous offsets and avoids dividing by zero.
    if (!pass.m_pMaterial || width == 0 || height == 0)
        return;
    // The two offsets follow different sizes. A 512 wide pass on a 1280 wide back buffer gets 1 /
    // 512 here and 0.5 / 1280 below, so the renderer must already hold its new size when this
    // runs.
    pass.m_pMaterial->SetVec2("QUADOFFSET", 1.0f / float(width), 1.0f / float(height));
    pass.m_pMaterial->SetVec2("VIEWPORTOFFSET", 0.5f / float(renderer.GetWidth()),
                              0.5f / float(renderer.GetHeight()));
}
} // namespace Gnar::Gfx
