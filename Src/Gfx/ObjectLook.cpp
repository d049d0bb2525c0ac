// CObject: its look: the shader parameters of its materials, the render steps of its nodes,
// its own material, outline, painter activity, forward drawing, skin effects and textures.
// Every change reaches the nodes through work queued on the render thread; while the link has
// no nodes yet the own material takes the values too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_SkinEffectData.h"
#include "Src/Database/Sheets/DataSheet_SkinEffects.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/SharedGeometry.h"
#include "Src/Gfx/World.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/CTrailModifier.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialTextureVisitor.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureDesc.h"
#include "ZorRenderer/UpdateRenderStepVisitor.h"
#include "ZorRenderer/VisitorWorker.h"

namespace Gnar::Gfx
{
namespace
{
// 1u << 2 is 4, the bit of step 2. SetForward trades it against the opaque bits, so a node has one
// group or the other.
constexpr uint32_t kForwardStepBit = 1u << 2;
// Steps 3, 5, 6 and 11.
constexpr uint32_t kOpaqueStepBits = 2152;
// The same bit as the painter steps, 0x400000, which is 1 << 22 and so step 22.
constexpr uint32_t kTreeStepBit = CObject::kPainterStepBit;
constexpr float kOutlineWidth = 4.0f;

// Outline and painter lists differ in their props entry: the outline goes to "props_painter",
// painter activity to "props_painter_activ". Each entry is queued as a change of its own, so one
// switch of the outline makes four.
const char* const kOutlinePatterns[] = {"army_painter", "unifiedshaderattach", "props_painter",
                                        "tree_billboard_activ"};
const char* const kPainterPatterns[] = {"army_painter", "unifiedshaderattach", "props_painter_activ",
                                        "tree_billboard_activ"};

// Folds "no render thread" and "not running" into one null, so callers test a single pointer.
// Callers that work on the nodes of a world link test m_pOctree first, since a link of the
// object's own has no octree to draw it.
ZorRenderer::RenderThread* RunningThread()
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    return thread && thread->IsRunning() ? thread : nullptr;
}

// The skin-effect sheet; a run without it draws no effect texture (said once).
const CDataSheet_SkinEffects* SkinEffectSheet()
{
    const CDataSheet_SkinEffects* sheet =
        GetSheet<CDataSheet_SkinEffects>(DataSheetManager::GetActive(), CDataSheet_SkinEffects::kSheetName);
    // Static, so the message comes once per run and not once for each object or effect.
    static bool s_bSaid = false;
    if (!sheet && !s_bSaid)
    {
        s_bSaid = true;
        LogMessage(LOG_POS, "No sheet %s: skin effects draw without their textures",
                   CDataSheet_SkinEffects::kSheetName);
    }
    return sheet;
}

// The texture path with the configuration's effect suffix after a blank; none without the sheet.
std::string EffectTexturePath(const char* name)
{
    std::string path = name ? name : "";
    const CDataSheet_Config* config =
        GetSheet<CDataSheet_Config>(DataSheetManager::GetActive(), CDataSheet_Config::kSheetName);
    if (config && !config->SkinEffectSuffix.IsNull())
        path += std::string(" ") + config->SkinEffectSuffix.Get();
    return path;
}
} // namespace

// The value is widened to four floats with 0 in w, and the count of 3 goes with it. A reader of
// the stored parameter takes only the first m_iCount floats as meant.
void CObject::SetMaterialVec3(CObject* object, const Common::Vector3& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value.x, value.y, value.z, 0.0f}, 3);
}

void CObject::SetMaterialFloat(CObject* object, float value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value, 0.0f, 0.0f, 0.0f}, 1);
}

void CObject::SetMaterialVec4(CObject* object, const Common::Vector4& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, value, 4);
}

// The value goes to up to three places: the record, which is kept even when nothing draws; the own
// material, while the link is loading; and the nodes, through a visitor queued on the render
// thread. The record comes first and unconditionally, so FindMaterialParameter answers the same in
// a run without rendering.
void CObject::SetMaterialParameter(const char* name, const Common::Vector4& value, int count)
{
    const std::string key = name ? name : "";
    RecordMaterialParameter(key, value, count);
    const float values[4] = {value.x, value.y, value.z, value.w};
    // No nodes yet: the own material carries the value onto them.
    if (m_pOwnMaterial && m_pLink->IsLoading())
    {
        // A size of 0 means the material's block has no parameter of that name, and the write is
        // left out. A material made by GetOwnMaterial, for instance, declares only
        // "FORWARD_OPACITY", so an "OUTLINE_WIDTH" set on it while loading stays in the record and
        // the queued work.
        uint32_t offset = 0;
        uint32_t size = 0;
        m_pOwnMaterial->GetStreamBuffer().GetOffsetAndSize(key.c_str(), offset, size);
        if (size != 0)
            m_pOwnMaterial->GetStreamBuffer().SetValue(key.c_str(), values, 1, 0);
    }
    if (ZorRenderer::RenderThread* thread = m_pOctree ? RunningThread() : nullptr)
        thread->AddVisitorLinkWork(m_pLink, ZorRenderer::MaterialVisitor(key.c_str(), values, uint32_t(count),
                                                                         1, 0, 0.0f, uint32_t(count), false));
}

void CObject::RecordMaterialParameter(const std::string& key, const Common::Vector4& value, int count)
{
    // A name is overwritten in place, so it occurs once in the list and the lookup may stop at its
    // first match. The order stays that of the first setting.
    for (SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
        {
            parameter.m_value = value;
            parameter.m_iCount = count;
            return;
        }
    m_materialParameters.push_back({key, value, count});
}

const CObject::SMaterialParameter* CObject::FindMaterialParameter(const char* name) const
{
    const std::string key = name ? name : "";
    // The pointer returned points into the vector: setting a parameter of a new name may move the
    // elements, so it must not be kept across such a call.
    for (const SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
            return &parameter;
    return nullptr;
}

void CObject::SetRenderStepFlags(const char* pattern, uint32_t set, uint32_t clear)
{
    if (!pattern || (set == 0 && clear == 0))
        return;
    // The look a model is made with is not one of the changes made to it.
    if (!m_bGivingLook)
        m_renderStepChanges.push_back({pattern, set, clear});
    // The visitor takes the bits to clear before the bits to set, the reverse of this method's own
    // order. Swapping them would turn every switch round without a compile error, as both are
    // uint32_t.
    if (ZorRenderer::RenderThread* thread = m_pOctree ? RunningThread() : nullptr)
        thread->AddVisitorLinkWork(m_pLink, ZorRenderer::UpdateRenderStepVisitor(clear, set, pattern));
}

// Replays the recorded changes in call order, each setting first and clearing after, so a bit in
// both masks ends cleared. Setting 256 and then 4 gives 260; a later change that clears 256 leaves
// 4. Names are compared whole, so changes made under another pattern do not count even if they
// reach the same nodes.
uint32_t CObject::GetRenderStepBits(const char* pattern) const
{
    const std::string key = pattern ? pattern : "";
    uint32_t bits = 0;
    for (const SRenderStepChange& change : m_renderStepChanges)
        if (change.m_pattern == key)
            bits = (bits | change.m_uSet) & ~change.m_uClear;
    return bits;
}

ZorRenderer::Material* CObject::GetOwnMaterial()
{
    if (m_pOwnMaterial)
        return m_pOwnMaterial;
    m_pOwnMaterial = new ZorRenderer::Material();
    // This is the object's own reference; the caller gets the pointer without one of its own.
    m_pOwnMaterial->AddRef();
    const ZorRenderer::InputElementDesc opacity =
        ZorRenderer::InputElementDesc::Make("FORWARD_OPACITY", Platform::Gpu::FORMAT_R32F);
    m_pOwnMaterial->CreateStreamBuffer(&opacity, 1);
    const float half = 0.5f;
    m_pOwnMaterial->GetStreamBuffer().SetValue("FORWARD_OPACITY", &half, 1, 0);
    // Without an octree or a running render thread the material is made but not put on the link,
    // and later calls return early with the material as it is.
    if (ZorRenderer::RenderThread* thread = m_pOctree ? RunningThread() : nullptr)
        thread->AttachLinkPropertyModifier(m_pLink, m_pOwnMaterial, m_pWorld->GetBucket(), nullptr, true,
                                           false, nullptr);
    return m_pOwnMaterial;
}

void CObject::SetOutline(bool on)
{
    m_bOutlined = on;
    if (on)
        SetMaterialFloat(this, kOutlineWidth, "OUTLINE_WIDTH");
    // Each pattern gets the step bit in one mask and 0 in the other. Switching off only takes the
    // nodes out of the step; the width last set stays in the parameters.
    for (const char* pattern : kOutlinePatterns)
        SetRenderStepFlags(pattern, on ? kOutlineStepBit : 0, on ? 0 : kOutlineStepBit);
}

void CObject::SetPainterActive(bool on)
{
    m_bPainterActive = on;
    for (const char* pattern : kPainterPatterns)
        SetRenderStepFlags(pattern, on ? kPainterStepBit : 0, on ? 0 : kPainterStepBit);
}

void CObject::TurnLookOff()
{
    SetOutline(false);
    SetPainterActive(false);
    SetRenderStepFlags("tree_billboard_activ", 0, kTreeStepBit);
}

void CObject::SetForward(bool on)
{
    // An unchanged state returns here, so a repeated call neither queues work nor adds to the
    // recorded changes.
    if (on == m_bForward || m_desc.m_bArmyPainter || m_desc.m_bAttachable)
        return;
    m_bForward = on;
    // Made before the steps change, so that the nodes have a "FORWARD_OPACITY" once they draw
    // forward. Going back keeps the material.
    if (on)
        GetOwnMaterial();
    SetRenderStepFlags("props_painter_fwd", on ? kForwardStepBit : kOpaqueStepBits,
                       on ? kOpaqueStepBits : kForwardStepBit);
}

void CObject::SetForwardOpacity(float opacity)
{
    if (m_desc.m_bArmyPainter || m_bArmyPainter)
        Common::ShowAssert("You can't call this on an object using army painter");
    if (m_bUnifiedShaderAttach)
        Common::ShowAssert("You can't call this on an object using unified shader attach");
    // The material must exist before the value is set: while the link is loading, the value
    // reaches it only if its block declares the name.
    GetOwnMaterial();
    SetMaterialFloat(this, opacity, "FORWARD_OPACITY");
}

void CObject::SetSkinEffect(const Common::Vector4& colour, int16_t texture, float opacity)
{
    // Kept before the look is tested, so GetSkinEffect also answers for objects that do not show
    // the effect.
    m_skinEffect = {colour, opacity, texture, true};
    if (!m_desc.m_bArmyPainter && !m_desc.m_bAttachable && !m_desc.m_bPropsPainter)
        return;
    if (texture >= 10)
        Common::ShowAssert("wrong index");
    SetMaterialVec4(this, colour, "EFFECT_COLOR");
    SetMaterialFloat(this, float(texture), "USE_EFFECT_TEX");
    SetMaterialFloat(this, opacity, "EFFECT_TEX_OPACITY");
    // Alpha does not count: (0.004, 0.005, 0, 1) adds up to 0.009 and gets weight 0, while (0, 0,
    // 0.5, 0) gets weight 1.
    const bool coloured = colour.x + colour.y + colour.z >= 0.01f;
    SetMaterialFloat(this, coloured ? 1.0f : 0.0f, "EFFECT_COLOR_WEIGHT");
    // A negative index ends here with colour, opacity and weight set; the effect parameters and
    // texture set earlier are left as they are.
    if (texture < 0)
        return;
    if (texture > 2)
    {
        Common::ShowAssert("wrong effect texture index");
        return;
    }
    const CDataSheet_SkinEffects* sheet = SkinEffectSheet();
    // The index is the row of the sheet. A missing sheet or a row past its count gives null, and
    // the effect keeps its colour without new parameters or texture.
    const CDataSheet_SkinEffectData* entry =
        sheet && texture < sheet->Effects.Count() ? sheet->Effects.GetAt(texture) : nullptr;
    if (!entry)
        return;
    const float* p1 = entry->EffectParams1;
    const float* p2 = entry->EffectParams2;
    SetMaterialVec4(this, {p1[0], p1[1], p1[2], p1[3]}, "EFFECT_PARAMS_1");
    SetMaterialVec4(this, {p2[0], p2[1], p2[2], p2[3]}, "EFFECT_PARAMS_2");
    // The parameters above are recorded even when nothing draws; only the texture needs the render
    // thread and the world's bucket, which a link from an octree has.
    ZorRenderer::RenderThread* thread = m_pOctree ? RunningThread() : nullptr;
    if (!thread || entry->Name.IsNull())
        return;
    const std::string path = EffectTexturePath(entry->Name.Get());
    ZorRenderer::Texture* effect =
        m_pWorld->GetBucket()->GetTexture(ZorRenderer::TextureDesc(path.c_str(), "EFFECT1"));
    if (m_pOwnMaterial && m_pLink->IsLoading())
        m_pOwnMaterial->ReplaceTexture(effect);
    thread->AddVisitorLinkWork(m_pLink, ZorRenderer::MaterialTextureVisitor(effect));
}

void CObject::SetUseEffectTex(int32_t index)
{
    // The integer's bits in a float's place.
    float bits = 0.0f;
    // Copies the bits and does not convert: index 1 travels as 0x00000001, where a cast to float
    // would send 0x3F800000. The own material's block declares this name as FORMAT_INT32.
    std::memcpy(&bits, &index, sizeof(bits));
    SetMaterialParameter("USE_EFFECT_TEX", {bits, 0.0f, 0.0f, 0.0f}, 1);
}

// Expects no own material yet, as the pointer is overwritten. The block's names are fixed here: a
// parameter not declared now cannot be carried by this material while the link loads.
void CObject::MakeOwnMaterial(bool painter)
{
    using ZorRenderer::InputElementDesc;
    // The team look takes the first three entries by index, so new parameters belong after them.
    const InputElementDesc all[] = {
        InputElementDesc::Make("OUTLINE_COLOR", ZorRenderer::FORMAT_FLOAT3),
        InputElementDesc::Make("OUTLINE_WIDTH", Platform::Gpu::FORMAT_R32F),
        InputElementDesc::Make("PAINTCOLOR10", ZorRenderer::FORMAT_FLOAT3),
        InputElementDesc::Make("EFFECT_COLOR", Platform::Gpu::FORMAT_A32B32G32R32F),
        InputElementDesc::Make("USE_EFFECT_TEX", ZorRenderer::FORMAT_INT32),
        InputElementDesc::Make("EFFECT_TEX_OPACITY", Platform::Gpu::FORMAT_R32F),
        InputElementDesc::Make("EFFECT_PARAMS_1", Platform::Gpu::FORMAT_A32B32G32R32F),
        InputElementDesc::Make("EFFECT_PARAMS_2", Platform::Gpu::FORMAT_A32B32G32R32F),
        InputElementDesc::Make("EFFECT_COLOR_WEIGHT", Platform::Gpu::FORMAT_R32F),
    };
    // The team look: outline colour, width and the paint (in that order).
    const InputElementDesc team[] = {all[0], all[1], all[2]};
    m_pOwnMaterial = new ZorRenderer::Material();
    m_pOwnMaterial->AddRef();
    if (painter)
        m_pOwnMaterial->CreateStreamBuffer(all, uint32_t(std::size(all)));
    else
        m_pOwnMaterial->CreateStreamBuffer(team, uint32_t(std::size(team)));
    ZorRenderer::Material::StreamBuffer& block = m_pOwnMaterial->GetStreamBuffer();
    const Common::Vector3& paint = m_desc.m_paintColor;
    // Four zeros are enough for each format cleared from it, from one float to four.
    const float zero[4] = {};
    const float colour[3] = {paint.x, paint.y, paint.z};
    block.SetValue("PAINTCOLOR10", colour, 1, 0);
    block.SetValue("OUTLINE_COLOR", zero, 1, 0);
    block.SetValue("OUTLINE_WIDTH", zero, 1, 0);
    if (!painter)
        return;
    const int32_t noTexture = -1;
    const float half = 0.5f;
    const float one = 1.0f;
    block.SetValue("EFFECT_COLOR", zero, 1, 0);
    block.SetValue("USE_EFFECT_TEX", &noTexture, 1, 0);
    block.SetValue("EFFECT_TEX_OPACITY", &half, 1, 0);
    block.SetValue("EFFECT_PARAMS_1", zero, 1, 0);
    block.SetValue("EFFECT_PARAMS_2", zero, 1, 0);
    block.SetValue("EFFECT_COLOR_WEIGHT", &one, 1, 0);
}

// Needs the own material to be made already.
void CObject::AttachOwnMaterial()
{
    if (ZorRenderer::RenderThread* thread = m_pOctree ? RunningThread() : nullptr)
        thread->AttachLinkPropertyModifier(m_pLink, m_pOwnMaterial, m_pWorld->GetBucket(), nullptr, true,
                                           false, nullptr);
}

void CObject::GiveLook()
{
    // While this is set, SetRenderStepFlags still queues its work but records nothing. Without it
    // the starting look would show up in GetRenderStepChanges and be handed on by CopyEffectsFrom.
    m_bGivingLook = true;
    GiveLookByFlags();
    m_bGivingLook = false;
}

// The first matching flag decides: army, attachable and props share the full painter material,
// then comes the team one, then the plain look. The material is made before SetSkinEffect so that
// it can take the effect's values while the link loads.
void CObject::GiveLookByFlags()
{
    const Common::Vector4 none;
    if (m_desc.m_bArmyPainter || m_desc.m_bAttachable || m_desc.m_bPropsPainter)
    {
        MakeOwnMaterial(true);
        // A part that hangs on a parent draws as its own link: its material goes on it too.
        AttachOwnMaterial();
        TurnLookOff();
        // An army-painted object keeps the material's starting values. Of the rest, an attachable
        // one gets no effect texture, even when it is props-painted too, and a props one gets
        // texture 2 at half opacity.
        if (m_desc.m_bAttachable && !m_desc.m_bArmyPainter)
            SetSkinEffect(none, -1, 0.0f);
        else if (m_desc.m_bPropsPainter && !m_desc.m_bArmyPainter)
            SetSkinEffect(none, 2, 0.5f);
        return;
    }
    if (m_desc.m_bTeamPainter)
    {
        MakeOwnMaterial(false);
        AttachOwnMaterial();
        TurnLookOff();
        return;
    }
    TurnLookOff();
    // The steps are set directly because SetForward(false) returns at once when the flag is
    // already off, which would leave the nodes without their opaque steps.
    m_bForward = false;
    SetRenderStepFlags("props_painter_fwd", kOpaqueStepBits, kForwardStepBit);
}

uint32_t CObject::GetShapeColorBits() const
{
    // Clamps first, so a value outside 0 to 1 cannot spill into the next byte; the added 0.5
    // rounds to nearest. A colour of (1, 0.5, 0, 0) gives 255, 128, 0, 0 and packs to 0xFF800000.
    const auto channel = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return channel(m_shapeColor.x) << 24 | channel(m_shapeColor.y) << 16 | channel(m_shapeColor.z) << 8 |
           channel(m_shapeColor.w);
}

void CObject::BuildShape()
{
    CWorld* world = CGame::GetInstance().GetWorld();
    CRenderer* renderer = CGame::GetInstance().GetRenderer();
    // The geometry comes from the world's bucket, so the link must belong to the application's
    // present world.
    if (!m_pOctree || world != m_pWorld || !RunningThread())
        return;
    ZorRenderer::Bucket& bucket = *world->GetBucket();
    const int32_t kind = m_desc.m_iKind;
    ZorRenderer::Geometry* geometry = nullptr;
    float radius = 1.0f;
    // The lit sphere is the world's shared geometry with radius 1, so the description's shape
    // radius and the preset colour do not reach it. The other kinds are built with both.
    if (kind == CObjectDesc::KIND_LIT_SPHERE)
        geometry = world->GetLitSphere();
    else
    {
        const SSharedGeometryData data =
            BuildDebugShape(kind, m_desc.m_fShapeRadius, m_desc.m_afBounds, GetShapeColorBits());
        if (data.vertexCount == 0)
            return;
        geometry = CreateSharedGeometry(bucket, data);
        radius = data.radius;
    }
    if (!geometry)
        return;
    // Only these three kinds take the description's shader; on the others an override is ignored.
    const bool overridable = kind == CObjectDesc::KIND_CIRCLE || kind == CObjectDesc::KIND_WIRE_SPHERE ||
                             kind == CObjectDesc::KIND_LIT_SPHERE;
    ZorRenderer::Shader* shader =
        overridable && m_desc.m_pShaderOverride ? m_desc.m_pShaderOverride : nullptr;
    if (!shader && renderer)
        shader = renderer->GetShader(&bucket, kind == CObjectDesc::KIND_BOX ? "DebugShape.shader"
                                                                            : "DefaultWF.shader");
    ZorRenderer::DrawGeometry* draw = bucket.CreateDrawGeometry(geometry, shader, nullptr, 0, 0);
    if (!draw)
        return;
    draw->SetRadius(radius);
    // The list ends at its null entry and may itself be null. Only the lit sphere gets these
    // modifiers.
    if (kind == CObjectDesc::KIND_LIT_SPHERE)
        for (ZorRenderer::PropertyModifier** extra = m_desc.m_ppExtraModifiers; extra && *extra; ++extra)
            draw->GetProperty().AddModifier(*extra);
    ZorRenderer::Node node;
    node.SetDrawGeometry(draw);
    m_pLink->AddNode(node);
    // Comes after AddNode, so the octree updates the link with its new node on it.
    m_pOctree->UpdateLink(m_pLink);
}

void CObject::SetTrailActive(bool on)
{
    m_bTrailActive = on;
    if (!m_pTrails[0] || !m_pTrails[1])
        return;
    for (ZorRenderer::CTrailModifier* trail : m_pTrails)
    {
        // Worked out before the recording flag is overwritten: a trail starts afresh only on going
        // from off to on. Switching on a trail that already records keeps what it has.
        trail->m_bReset = !trail->m_bRecording && on;
        trail->m_bRecording = on;
    }
}

void CObject::SetDiffuseTexture(const char* name)
{
    m_diffuseTexture = name ? name : "";
}

// Copies the records only and queues nothing, so the nodes do not change here. The list of changes
// replaces this object's own, and the material parameters are not taken over.
void CObject::CopyEffectsFrom(const CObject& other)
{
    m_skinEffect = other.m_skinEffect;
    m_bSkinEffectMarked = other.m_bSkinEffectMarked;
    m_renderStepChanges = other.m_renderStepChanges;
}

void CObject::SetNodesVisible(bool visible)
{
    m_bNodesVisible = visible;
    // No octree is asked for here, unlike the other changes: the object's own link is handed over
    // too. Without a running thread only the flag changes.
    if (ZorRenderer::RenderThread* thread = RunningThread())
        thread->SetAllNodesVisibility(m_pLink, visible);
}
} // namespace Gnar::Gfx
