// A bone's trail: its history and the constants its shader reads.
#include "ZorRenderer/CTrailModifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/GameClock.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/LinkState.h"

namespace ZorRenderer
{
namespace
{
// The constant's bytes inside the block, null when the layout lacks it or the block is short.
unsigned char* FindConstant(const PropertyBufferBlock& block, const char* name, uint32_t& size)
{
    uint32_t offset = 0;
    // Cleared first, so a name for which the layout fills in nothing reads as missing.
    size = 0;
    block.layout->GetOffsetAndSize(name, false, offset, size);
    if (size == 0 || offset >= block.size)
        return nullptr;
    // A constant that runs past the block is cut: offset 96 and size 64 in a block of 128 leave 32
    // bytes.
    size = std::min(size, block.size - offset);
    return block.data + offset;
}

void WriteValue(unsigned char* destination, uint32_t size, const void* value, uint32_t bytes)
{
    std::memcpy(destination, value, std::min(size, bytes));
}
} // namespace

void TrailSample::ToBytes(unsigned char* out) const
{
    // Eight floats make up the 32 bytes of kSampleBytes, so the samples lie end to end in the
    // constant.
    const float values[8] = {rotation.x, rotation.y, rotation.z, rotation.w,
                             position.x, position.y, position.z, time};
    std::memcpy(out, values, sizeof(values));
}

void CTrailModifier::SetBone(const char* name, CAnimManager* manager)
{
    m_iSkeletonBone = -1;
    std::snprintf(m_szBoneName, sizeof(m_szBoneName), "%s", name ? name : "");
    m_pAnimManager = manager;
}

bool CTrailModifier::ApplyToBuffer(PropertyApplyContext& context, int buffer)
{
    if (buffer < 0 || buffer >= PropertyApplyContext::kBufferCount)
        return true;
    return Update(context.blocks[buffer], context.link, context.node);
}

void CTrailModifier::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    elements.push_back(InputElementDesc::Make("TRAILTRANSFORMS", 20000, kSampleCount));
    elements.push_back(InputElementDesc::Make("CURRENTTIME", 114, 1));
    elements.push_back(InputElementDesc::Make("OPACITY", 114, 1));
    elements.push_back(InputElementDesc::Make("SUBDIVISION_COUNT", 10021, 1));
}

TrailSample CTrailModifier::ReadBone(const LinkState* link, const Node* node)
{
    TrailSample bone;
    if (!link)
        return bone;
    // Searched at each draw until found, then kept until ForgetBones.
    if (!m_pHierarchyBone)
        m_pHierarchyBone = Hierarchy::FindNodeBone(node, m_szBoneName);
    if (!m_pAnimManager || !m_pHierarchyBone)
        return bone;
    // The manager's cache: below 0 not looked up, 0 not found, n the skeleton's bone n - 1.
    m_pAnimManager->GetBoneWorldTransform(link->instance, m_szBoneName, m_pHierarchyBone, m_iSkeletonBone,
                                          bone.position, bone.rotation);
    return bone;
}

// With recording off, slot 0 stands still while shifts copy it down the history. Once first and
// last sample match, the trail is collapsed: it follows the bone at opacity 0 and stops shifting.
bool CTrailModifier::Update(PropertyBufferBlock* constants, const LinkState* link, const Node* node)
{
    if (!constants || !constants->layout || !constants->data)
        return true;
    uint32_t transformsSize = 0, timeSize = 0, opacitySize = 0, countSize = 0;
    unsigned char* transforms = FindConstant(*constants, "TRAILTRANSFORMS", transformsSize);
    unsigned char* currentTime = FindConstant(*constants, "CURRENTTIME", timeSize);
    unsigned char* opacity = FindConstant(*constants, "OPACITY", opacitySize);
    unsigned char* count = FindConstant(*constants, "SUBDIVISION_COUNT", countSize);
    // All four constants must be present before anything moves, so a block without them does not
    // advance the history.
    if (!transforms || !currentTime || !opacity || !count)
        return true;
    const float now = GameClock::GetSeconds();
    // The gap is measured to slot 1 because slot 0 is stamped anew at each update. With slot 1 at
    // 1.00, an update at 1.02 shifts nothing and one at 1.04 does. Copying from the end down keeps
    // a sample from being overwritten before it is passed on.
    if (now - m_samples[1].time > kShiftGap && !m_bCollapsed)
        for (int i = kSampleCount - 1; i > 0; --i)
            m_samples[i] = m_samples[i - 1];
    const TrailSample bone = ReadBone(link, node);
    // Reset wins over recording and clears itself. Putting the whole history on the bone keeps the
    // trail from stretching back to its old place.
    if (m_bReset)
    {
        m_bReset = 0;
        std::fill(std::begin(m_samples), std::end(m_samples), TrailSample{bone.rotation, bone.position, now});
        m_bCollapsed = 0;
    }
    else if (m_bRecording)
    {
        m_samples[0] = bone;
        m_bCollapsed = 0;
    }
    else if (m_bCollapsed)
        std::fill(std::begin(m_samples), std::end(m_samples), TrailSample{bone.rotation, bone.position, now});
    else
        m_bCollapsed = m_samples[0].SamePlacement(m_samples[kSampleCount - 1]) ? 1 : 0;
    // ReadBone leaves the time at 0, so the stamp has to come after the sample is stored.
    m_samples[0].time = now;
    // Only whole samples are written: 100 bytes would take three, which fill 96.
    for (int i = 0; i < kSampleCount && uint32_t(i + 1) * kSampleBytes <= transformsSize; ++i)
        m_samples[i].ToBytes(transforms + size_t(i) * kSampleBytes);
    WriteValue(currentTime, timeSize, &now, sizeof(now));
    const float shown = m_bCollapsed ? 0.0f : m_fOpacity;
    WriteValue(opacity, opacitySize, &shown, sizeof(shown));
    WriteValue(count, countSize, &m_uSubdivisionCount, sizeof(m_uSubdivisionCount));
    Touch();
    return true;
}
} // namespace ZorRenderer
