// CTrailModifier: the recent path of one bone handed to a trail's shader: 19 samples of the
// bone's model-space placement, each stamped with the game time, the current time, an opacity
// and a subdivision count. The owner switches recording and reset from the game thread; the
// samples move on the render thread each time the trail's node draws.
// ChangeTrailTextureVisitor: gives a trail its texture on the render thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/ClassFactory.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Bone;
class CAnimManager;

// One entry of "TRAILTRANSFORMS": 32 bytes.
struct TrailSample
{
    Common::Quaternion rotation = Common::Quaternion::Identity();
    Common::Vector3 position;
    float time = 0.0f;

    // Rotation and position compared exactly; the time is not.
    bool SamePlacement(const TrailSample& other) const
    {
        return rotation == other.rotation && position == other.position;
    }
    // The 32 bytes: rotation x y z w, position x y z, time.
    void ToBytes(unsigned char* out) const;
};

class CTrailModifier : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::CTrailModifier")

    static constexpr int kSampleCount = 19;
    static constexpr uint32_t kSampleBytes = 32;
    static constexpr int kBoneNameSize = 64;
    // The history moves on once the gap to the second sample exceeds this (seconds).
    static constexpr float kShiftGap = 0.03f;

    // One modifier (count -1) or count of them, in 16-byte aligned storage.
    static BaseObject* Create(int32_t count) { return CreateObjects<CTrailModifier>(count); }

    CTrailModifier() = default;
    ~CTrailModifier() override = default;

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitTrail(*this); }
    // "TRAILTRANSFORMS" (19 of format 20000), "CURRENTTIME", "OPACITY" (114) and
    // "SUBDIVISION_COUNT" (10021).
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // The samples move every frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }
    uint32_t GetTextureCount() const override { return m_pTexture ? 1 : 0; }
    Texture* GetTexture(uint32_t /*index*/) const override { return m_pTexture; }
    bool HasTexture() const { return m_pTexture != nullptr; }
    Texture* GetTexture() const { return m_pTexture; }
    void SetTexture(Texture* texture) { m_pTexture = texture; }
    // A draw's application: Update with the block handed over (the one that holds the trail's
    // constants does the work), the drawn link and node.
    bool ApplyToBuffer(PropertyApplyContext& context, int buffer) override;

    // Forgets the looked-up skeleton bone, keeps the name (up to 63 characters) and manager.
    void SetBone(const char* name, CAnimManager* manager);
    const char* GetBoneName() const { return m_szBoneName; }
    // The bones come from another skeleton: both looked up again.
    void ForgetBones()
    {
        m_iSkeletonBone = -1;
        m_pHierarchyBone = nullptr;
    }
    // Render thread: moves the history and writes the constants; always true.
    bool Update(PropertyBufferBlock* constants, const LinkState* link, const Node* node);

    const TrailSample& GetSample(int i) const { return m_samples[i]; }
    bool IsCollapsed() const { return m_bCollapsed != 0; }

    // Written by the owner from the game thread.
    float m_fOpacity = 0.0f;
    uint8_t m_bRecording = 0;
    uint8_t m_bReset = 0;
    uint32_t m_uSubdivisionCount = kSampleCount;

private:
    // The bone's model-space placement composed after its inverse bind; identity without.
    TrailSample ReadBone(const LinkState* link, const Node* node);

    TrailSample m_samples[kSampleCount];
    int16_t m_iSkeletonBone = -1;
    Texture* m_pTexture = nullptr; // not owned
    uint8_t m_bCollapsed = 1;
    CAnimManager* m_pAnimManager = nullptr;
    char m_szBoneName[kBoneNameSize] = {};
    const Bone* m_pHierarchyBone = nullptr;
};

class ChangeTrailTextureVisitor : public PropertyVisitor
{
public:
    explicit ChangeTrailTextureVisitor(Texture* texture) : m_pTexture(texture) {}
    bool VisitTrail(CTrailModifier& trail) override
    {
        trail.SetTexture(m_pTexture);
        return true;
    }

private:
    Texture* m_pTexture;
};
} // namespace ZorRenderer
