// CDecal: textures by base name, the material values, the shader and the link.
#include "Src/Gfx/Decal.h"

#include <cmath>
#include <cstring>

namespace Gnar::Gfx
{
namespace
{
// Keeps a decal's texture requests, shader and material values in step with its mode. Create
// records the mode, derives the requests from one texture name and lets BuildDrawable copy them to
// the holders and make the link; ChangeTextures later repeats the derivation for a new name. The
// material holds copies of the modulate colour and projection scale, which the setters write only
// once BuildDrawable has marked the material as made.
constexpr const char* kSuffixes[CDecal::kTextureCount] = {"_DFF.tga", "_NMP.tga", "_SFC.tga"};
constexpr const char* kOptions[CDecal::kTextureCount] = {" -bc1a", " -bc3n", " -bc1"};
constexpr const char* kBuildOptions[CDecal::kTextureCount] = {" -bc3 -nomips", " -bc3n -nomips",
                                                              " -bc1 -nomips"};

// The name less its last 8 characters.
std::string BaseName(const char* name)
{
    // "Grass_DFF.tga" has 13 characters and gives "Grass". The ending is cut by length without
    // being compared, and a name of 8 characters or fewer gives an empty base.
    const size_t length = std::strlen(name);
    return std::string(name, length > size_t(CDecal::kSuffixLength) ? length - CDecal::kSuffixLength : 0);
}
} // namespace

CDecal::CDecal() = default;
CDecal::~CDecal()
{
    if (m_pLink)
        m_pLink->Hide();
}

void CDecal::Create(bool useTemplate, int32_t octree, const char* textureName, bool buildMode,
                    bool groundOnly, bool)
{
    m_bBuildMode = buildMode;
    m_iOctree = octree;
    m_bTemplate = useTemplate;
    const char* name = textureName ? textureName : "";
    if (std::strlen(name) > size_t(kSuffixLength))
    {
        const std::string base = BaseName(name);
        const int count = buildMode ? 1 : kTextureCount;
        for (int i = 0; i < count; ++i)
        {
            m_names[i] = base + kSuffixes[i];
            m_requests[i] = m_names[i] + (buildMode ? kBuildOptions[i] : kOptions[i]);
        }
    }
    BuildDrawable(groundOnly);
}

void CDecal::BuildDrawable(bool groundOnly)
{
    m_bGroundOnly = groundOnly;
    // Must be set before the two setters below, which otherwise leave the material values
    // unwritten.
    m_bMaterial = true;
    SetModulateColor(m_modulateColour);
    SetProjectionScale(1.0f);
    m_iHolders = m_bBuildMode ? 1 : kTextureCount;
    for (int i = 0; i < m_iHolders; ++i)
        m_holders[i] = m_requests[i];
    if (m_bBuildMode)
        m_shader = m_bTemplate ? kTemplateShader : kBuildShader;
    else
        m_shader = kShader;
    m_nodeName = m_bBuildMode ? "decals_build_mode" : "";
    m_pLink = std::make_unique<ZorRenderer::Link>();
    m_pLink->Show();
}

void CDecal::ChangeTextures(const char* textureName, bool useTemplate, bool send)
{
    // The flag lets the swap happen once; later calls leave the shader as it is.
    if (useTemplate && m_bBuildMode && !m_bTemplateApplied)
    {
        m_bTemplateApplied = true;
        m_shader = kTemplateShader;
    }
    const char* name = textureName ? textureName : "";
    if (std::strlen(name) < size_t(kSuffixLength + 1))
        return;
    const std::string base = BaseName(name);
    // Runs over all three slots even in build mode, where ChangeTexture turns away every slot but
    // 0.
    for (int i = 0; i < kTextureCount; ++i)
        ChangeTexture(base + kSuffixes[i], i, send);
}

void CDecal::ChangeTexture(const std::string& path, int index, bool send)
{
    if (m_bBuildMode && index != 0)
        return;
    m_names[index] = path;
    m_requests[index] = path + (m_bBuildMode ? kBuildOptions[index] : kOptions[index]);
    // Without send, the name and request change while the holder goes on showing the old texture.
    if (send && m_pLink && index < m_iHolders)
        m_holders[index] = m_requests[index];
}

void CDecal::SetSize(int32_t cells)
{
    // Two cells give 2 * 50 * 1.414, about 141.4. Before Create there is no link, and the size is
    // not remembered for later.
    if (m_pLink)
        m_pLink->SetScale(float(cells) * 50.0f * std::sqrt(2.0f));
}

void CDecal::SetModulateColor(const Common::Vector4& colour)
{
    // Leaves m_modulateColour alone, so a colour that the caller has not stored there is lost at
    // the next device reset.
    if (m_bMaterial)
        m_materialModulate = colour;
}

void CDecal::OnDeviceReset()
{
    SetModulateColor(m_modulateColour);
}

void CDecal::SetProjectionScale(float scale)
{
    m_fProjectionScale = scale;
    if (m_bMaterial)
        m_fMaterialProjection = scale;
}
} // namespace Gnar::Gfx
