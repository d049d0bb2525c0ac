// Children that follow bones: attaching, detaching and placing them at each draw.
#include "ZorRenderer/CHavokChildListModifier.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "Platform/Skeleton/Pose.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/Node.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/Particles/ParticleVisitor_CheckApplyAttachment.h"
#include "ZorRenderer/Particles/ParticleVisitor_SetGlobalScale.h"
#include "ZorRenderer/Particles/RestartParticleVisitor.h"
#include "ZorRenderer/Particles/SetLocalPosParticleVisitor.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;

// Keeps a list of child links and moves them along with the parent link when it is drawn.
// ApplyToBuffer hands a draw to Update, which looks up a child's bone at the first animated draw
// and then picks PlaceOnParent, PlaceOnBone or PlaceWithoutBone for each entry. These work out
// position and rotation from the parent's state and set them on the child; the first two also send
// position and scale to its particles through visitors. Attaching, detaching and placing hold
// m_lock, so the list keeps its shape during the loop.
bool IsFinite(const Common::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Common::Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Common::Vector3 MultiplyEach(const Common::Vector3& a, const Common::Vector3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// A child no longer drawn takes no particle visits.
bool IsSwitchedOff(const Link& link)
{
    return link.IsHidden();
}

Common::Vector3 WorldPosition(const Common::FixedVector3& position)
{
    return position.ToVector3();
}
} // namespace

CHavokChildListModifier::CHavokChildListModifier() = default;

void CHavokChildListModifier::AttachLink(const Common::Vector3& offset, bool localPosition, Link* child,
                                         const char* bone, uint32_t mode, const Common::Quaternion& rotation,
                                         bool globalScale, bool restart)
{
    if (!child)
        return;
    // A NaN or infinity would spread into the child's position at its placements, so it is stopped
    // before an entry exists.
    if (!IsFinite(offset) || !IsFinite(rotation))
    {
        LogMessage(LOG_POS, "A child link with a non-finite offset or rotation is not attached");
        return;
    }
    Lock lock(m_lock);
    ChildLinkEntry entry;
    entry.link = child;
    // Entries are equal by link alone, so a second attach of the same link is refused even when it
    // names another bone.
    if (m_children.Find(entry) >= 0)
    {
        ENGINE_ASSERT(false, "This link is already attached to this child list modifier");
        return;
    }
    if (m_children.Count() >= m_children.Capacity())
    {
        ENGINE_ASSERT(false, "Cannot add more elements");
        return;
    }
    const char* name = bone ? bone : "";
    const bool noBone = std::strcmp(name, kNoBone) == 0;
    // Visibility changes only after the checks above, so a refused child keeps the state it had.
    child->SetHidden(!noBone);
    // The index steers Update: -3 goes straight to PlaceOnParent, while -2 asks for a bone lookup
    // at the first animated draw.
    entry.boneIndex = noBone ? kNoBoneIndex : kBoneNotLookedUp;
    std::snprintf(entry.boneName, sizeof(entry.boneName), "%s", name);
    entry.offset = offset;
    entry.mode = mode;
    entry.rotation = rotation;
    entry.localPosition = localPosition ? 1 : 0;
    entry.globalScale = globalScale ? 1 : 0;
    // Starting at 1 means a parent of scale 1 causes no scale visit.
    entry.lastScale = 1.0f;
    // Stored inverted: a child that wants no restart counts as already restarted, so PlaceOnBone
    // leaves its particles running.
    entry.restartDone = restart ? 0 : 1;
    entry.hierarchyBone = nullptr;
    m_children.Append(entry);
}

void CHavokChildListModifier::DetachLink(const Link* child)
{
    Lock lock(m_lock);
    // The probe needs nothing but the link, because the comparison of entries looks at no other
    // field.
    ChildLinkEntry probe;
    probe.link = const_cast<Link*>(child);
    const int position = m_children.Find(probe);
    if (position < 0)
        return;
    // The last entry must be copied before it is removed. With 5 children and the match at 1, slot
    // 4 is copied to slot 1 and then dropped; the order of the children therefore changes.
    const int last = m_children.Count() - 1;
    if (position != last)
        m_children.GetAt(position) = m_children.GetAt(last);
    m_children.RemoveAt(last);
}

CHavokChildListModifier::ChildLinkEntry CHavokChildListModifier::GetChild(int position)
{
    Lock lock(m_lock);
    return m_children.GetAt(position);
}

bool CHavokChildListModifier::ApplyToBuffer(PropertyApplyContext& context, int buffer)
{
    // Once a draw: at the first of the property's buffers handed over.
    for (int i = 0; i < buffer && i < PropertyApplyContext::kBufferCount; ++i)
        if (context.blocks[i])
            return true;
    if (buffer < 0 || buffer >= PropertyApplyContext::kBufferCount)
        return true;
    // Update does not read the block; it matters only as the sign of whose turn it is. With blocks
    // 1 and 2 set, buffer 1 places the children and buffer 2 returns in the loop above.
    return Update(context.blocks[buffer], context.link, context.node);
}

void CHavokChildListModifier::ApplyVisitorToLink(Link& link, PropertyVisitor& visitor)
{
    Common::TArray<Node> nodes;
    {
        // The nodes are copied under the octree's lock and visited after it is released, so a
        // visitor does not run while this function holds the lock.
        Lock lock(link.GetOctree() ? &link.GetOctree()->GetLock() : nullptr);
        nodes = link.GetNodes();
    }
    for (const Node& node : nodes)
        if (node.drawGeometry)
            node.drawGeometry->Accept(visitor);
}

// Places a "NO_BONE" child. The parent's scale is not applied to the offset here, unlike in
// PlaceOnBone; it only reaches the particles through ApplyGlobalScale.
void CHavokChildListModifier::PlaceOnParent(ChildLinkEntry& entry, const LinkState& parent)
{
    const Common::Quaternion& turn = parent.rotation;
    Common::Vector3 offset = turn.RotateVector(entry.offset);
    Common::Quaternion rotation = entry.link->GetRotation();
    switch (entry.mode)
    {
    // Mode 0 turns the offset with the parent but leaves the child's own rotation as it is.
    case 0:
        break;
    case 1:
        rotation = turn;
        break;
    case 2:
        rotation = turn.Multiply(entry.rotation);
        break;
    // Other modes keep the offset along the world axes and give the child no rotation, whatever
    // way the parent faces.
    default:
        offset = entry.offset;
        rotation = Common::Quaternion::Identity();
        break;
    }
    const Common::FixedVector3 position = Common::AddOffsetToPosition(parent.position, offset);
    Link& child = *entry.link;
    if (entry.localPosition && !IsSwitchedOff(child))
    {
        SetLocalPosParticleVisitor visitor(WorldPosition(position));
        ApplyVisitorToLink(child, visitor);
    }
    child.SetPosition(position);
    child.SetRotation(rotation);
    ApplyGlobalScale(entry, parent.scale);
}

// Takes the bone's pose, applies the parent's rotation, scale and position, and moves the child
// there. Both early returns leave the child where it was last placed.
void CHavokChildListModifier::PlaceOnBone(ChildLinkEntry& entry, const LinkState& parent, CMotionActor& actor)
{
    CMotionActor::PoseBuffer* buffer = actor.LockCurrentPose();
    if (!buffer)
        return;
    // The index was found once and is kept, so it is checked against the pose of this draw before
    // it is used.
    const bool inside = entry.boneIndex < buffer->m_pPose->GetBoneCount();
    const Skeleton::Transform pose =
        inside ? buffer->m_pPose->GetBoneModelSpace(entry.boneIndex) : Skeleton::Transform{};
    // One transform has been copied by now, so the pose is given back before the bounds return and
    // before the visitors run.
    actor.UnlockPose(buffer);
    if (!inside)
        return;
    Skeleton::Transform bone = pose;
    // The inverse bind comes first and the pose after it, which leaves the bone's movement away
    // from its bind pose. Without a hierarchy bone the model-space pose is used as it is.
    if (const Bone* bind = entry.hierarchyBone)
        bone = Skeleton::Compose(pose,
                                 {{bind->m_afInverseBindTranslation[0], bind->m_afInverseBindTranslation[1],
                                   bind->m_afInverseBindTranslation[2]},
                                  bind->m_inverseBindRotation});
    const Common::Quaternion& turn = parent.rotation;
    Link& child = *entry.link;
    Common::Vector3 offset = entry.offset;
    Common::Quaternion rotation = child.GetRotation();
    switch (entry.mode)
    {
    case 0:
        offset = turn.Multiply(bone.m_rotation).RotateVector(entry.offset);
        break;
    case 1:
        offset = turn.Multiply(bone.m_rotation).RotateVector(entry.offset);
        rotation = turn;
        break;
    // The rotation must be worked out before the offset, which is turned by the whole of it, the
    // entry's rotation included. Modes 0 and 1 leave the entry's rotation out.
    case 2:
        rotation = turn.Multiply(bone.m_rotation.Multiply(entry.rotation));
        offset = rotation.RotateVector(entry.offset);
        break;
    // Other modes take the bone's translation straight from the pose, without the inverse bind,
    // and leave the offset unturned.
    default:
        bone.m_translation = pose.m_translation;
        rotation = Common::Quaternion::Identity();
        break;
    }
    // The scale acts after the turn and on the offset too. An axis scale of (1, 1, 2) with scale 2
    // gives (2, 2, 4), so a turned sum of (1, 0, 3) becomes (2, 0, 12).
    const Common::Vector3 scale = parent.axisScale * parent.scale;
    const Common::Vector3 placed = MultiplyEach(turn.RotateVector(bone.m_translation) + offset, scale);
    const Common::FixedVector3 position = Common::AddOffsetToPosition(parent.position, placed);
    const bool off = IsSwitchedOff(child);
    if (!entry.localPosition || off)
    {
        // The check runs while a restart is pending or when the parent's scale has changed. Only a
        // pending restart acts on its result; if instances are still absent, the next draw tries
        // again.
        if ((!entry.restartDone || parent.scale != entry.lastScale) && !off)
        {
            ParticleVisitor_CheckApplyAttachment check;
            ApplyVisitorToLink(child, check);
            if (check.AllInstancesPresent() && !entry.restartDone)
            {
                RestartParticleVisitor restart(2, 1);
                ApplyVisitorToLink(child, restart);
                // Set only once the restart was sent, so it happens once for each attach.
                entry.restartDone = 1;
            }
        }
    }
    else
    {
        SetLocalPosParticleVisitor visitor(WorldPosition(position));
        ApplyVisitorToLink(child, visitor);
    }
    child.SetPosition(position);
    child.SetRotation(rotation);
    // Must follow the scale comparison above, since it may overwrite lastScale.
    ApplyGlobalScale(entry, parent.scale);
}

// Serves parents without an animated skeleton: the offset and rotation follow the parent, while
// the entry's mode, rotation and scale settings have no effect.
void CHavokChildListModifier::PlaceWithoutBone(ChildLinkEntry& entry, const LinkState& parent)
{
    const Common::Quaternion& turn = parent.rotation;
    entry.link->SetPosition(Common::AddOffsetToPosition(parent.position, turn.RotateVector(entry.offset)));
    entry.link->SetRotation(turn);
}

void CHavokChildListModifier::ApplyGlobalScale(ChildLinkEntry& entry, float scale)
{
    if (!entry.globalScale || scale == entry.lastScale || IsSwitchedOff(*entry.link))
        return;
    ParticleVisitor_SetGlobalScale visitor(scale);
    ApplyVisitorToLink(*entry.link, visitor);
    // lastScale moves on only when the visitor reports the scale as applied; otherwise the next
    // draw sends it again.
    if (visitor.HasAppliedScale())
        entry.lastScale = scale;
}

bool CHavokChildListModifier::Update(PropertyBufferBlock*, const LinkState* parent, const Node* node)
{
    if (!parent)
    {
        Touch();
        return true;
    }
    // Leaves before the lock and before Touch, so the draw of another link changes nothing here.
    if (m_pCarrier && parent->link != m_pCarrier)
        return true;
    Lock lock(m_lock);
    if (m_children.Count() == 0)
        return true;
    CMotionActor* actor = m_pAnimManager ? m_pAnimManager->GetMotionActor(parent->instance) : nullptr;
    const bool animated = actor && actor->GetAnimatedSkeleton();
    for (int i = 0; i < m_children.Count(); ++i)
    {
        ChildLinkEntry& entry = m_children.GetAt(i);
        if (!animated)
        {
            // While the bone is missing, the search is repeated at each draw without animation.
            if (!entry.hierarchyBone)
                entry.hierarchyBone = Hierarchy::FindNodeBone(node, entry.boneName);
            PlaceWithoutBone(entry, *parent);
            continue;
        }
        if (entry.boneIndex == kBoneNotLookedUp)
        {
            const int found = actor->GetAnimatedSkeleton()->GetSkeleton().FindBone(entry.boneName);
            // A result of -1 matches neither branch below, so the child stays hidden and unmoved,
            // and the name is not searched again until the link is attached anew.
            entry.boneIndex = int16_t(found);
            if (found >= 0)
                entry.link->Show();
            entry.hierarchyBone = Hierarchy::FindNodeBone(node, entry.boneName);
        }
        if (entry.boneIndex == kNoBoneIndex)
            PlaceOnParent(entry, *parent);
        else if (entry.boneIndex >= 0)
            PlaceOnBone(entry, *parent, *actor);
    }
    Touch();
    return true;
}
} // namespace ZorRenderer
