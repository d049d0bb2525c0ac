// CDecal: a texture projected on the ground, as the game keeps it without a device: up to
// three textures found from one base name (diffuse, normal, surface; build mode only the
// diffuse), the texture each holder shows, the shader, the modulate colour and projection
// scale its material holds, its octree and its scene link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Math/Vector4.h"
#include "Src/Gfx/DeviceResetCallback.h"
#include "ZorRenderer/Link.h"

namespace Gnar::Gfx
{
class CDecal : public CDeviceResetCallback
{
public:
    static constexpr int kTextureCount = 3;
    static constexpr int kSuffixLength = 8; // "_DFF.tga"
    static constexpr const char* kShader = "DecalNMap.shader";
    static constexpr const char* kBuildShader = "DecalNMapBuild.shader";
    static constexpr const char* kTemplateShader = "DecalNMapBuildTemplate.shader";

    CDecal();
    ~CDecal() override;
    CDecal(const CDecal&) = delete;
    CDecal& operator=(const CDecal&) = delete;

    // Loads the textures of the name's base (the name less its last 8 characters) when it
    // has more than 8 characters, then builds the material, holders, shader and link in the
    // octree. The level node passes (false, 0, name, false, groundOnly, false).
    void Create(bool useTemplate, int32_t octree, const char* textureName, bool buildMode, bool groundOnly,
                bool insertNow);
    // Swaps once to the template shader when asked (build mode only), then loads the three
    // textures of the name's base (only the diffuse in build mode); a name of fewer than 9
    // characters changes no texture. With send, the holders show the new textures.
    void ChangeTextures(const char* textureName, bool useTemplate, bool send);
    // Scales the link to half the diagonal of a square of that many cells.
    void SetSize(int32_t cells);
    // Writes the material's modulate colour; callers store it in the decal first.
    void SetModulateColor(const Common::Vector4& colour);
    // Stores the projection scale and writes it into the material.
    void SetProjectionScale(float scale);
    // After a device reset the material gets the stored modulate colour again.
    void OnDeviceReset() override;

    // The texture path of a slot (base and suffix), and what its request and holder hold.
    const std::string& GetTextureName(int index) const { return m_names[index]; }
    const std::string& GetTextureRequest(int index) const { return m_requests[index]; }
    const std::string& GetHolderTexture(int index) const { return m_holders[index]; }
    int GetHolderCount() const { return m_iHolders; }
    const std::string& GetShader() const { return m_shader; }
    const std::string& GetNodeName() const { return m_nodeName; }
    bool IsGroundOnly() const { return m_bGroundOnly; }
    bool IsBuildMode() const { return m_bBuildMode; }
    int32_t GetOctree() const { return m_iOctree; }
    Common::Vector4& ModulateColour() { return m_modulateColour; }
    const Common::Vector4& ModulateColour() const { return m_modulateColour; }
    float GetProjectionScale() const { return m_fProjectionScale; }
    // The material's values (written by the setters).
    const Common::Vector4& GetMaterialModulateColour() const { return m_materialModulate; }
    float GetMaterialProjectionScale() const { return m_fMaterialProjection; }
    // The scene link, null before Create.
    ZorRenderer::Link* GetLink() const { return m_pLink.get(); }

private:
    void ChangeTexture(const std::string& path, int index, bool send);
    void BuildDrawable(bool groundOnly);

    bool m_bGroundOnly = false;
    bool m_bBuildMode = false;
    bool m_bTemplate = false;
    bool m_bTemplateApplied = false;
    Common::Vector4 m_modulateColour{0.5f, 0.5f, 0.5f, 1.0f};
    float m_fProjectionScale = 1.0f;
    std::unique_ptr<ZorRenderer::Link> m_pLink;
    bool m_bMaterial = false;
    Common::Vector4 m_materialModulate;
    float m_fMaterialProjection = 0.0f;
    std::string m_names[kTextureCount];
    std::string m_requests[kTextureCount];
    std::string m_holders[kTextureCount];
    int m_iHolders = 0;
    std::string m_shader;
    std::string m_nodeName;
    int32_t m_iOctree = -1;
};
} // namespace Gnar::Gfx
