// CHavokChildListModifier: links that follow the link it is drawn with. Each child is bound to
// a named bone of the parent's animated skeleton (or to the parent itself, "NO_BONE") with an
// offset, a rotation and a mode; every draw of the parent moves the children to where their
// bones stand now, through the children's queued link commands. The game thread attaches and
// detaches, the render thread updates; one lock guards the list.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Mutex.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Utils/SlotList.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class Bone;
class CAnimManager;
class Link;
class Node;

class CHavokChildListModifier : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("CHavokChildListModifier")

    static constexpr int kMaxChildren = 64;
    static constexpr int kBoneNameSize = 32;
    static constexpr const char* kNoBone = "NO_BONE";
    // Bone index: a named bone not looked up yet, not found, or no bone at all.
    static constexpr int16_t kBoneNotLookedUp = -2;
    static constexpr int16_t kBoneNotFound = -1;
    static constexpr int16_t kNoBoneIndex = -3;

    struct ChildLinkEntry
    {
        Link* link = nullptr;
        int16_t boneIndex = kBoneNotLookedUp;
        char boneName[kBoneNameSize] = {};
        Common::Vector3 offset;
        uint32_t mode = 3;
        uint8_t localPosition = 0;
        Common::Quaternion rotation = Common::Quaternion::Identity();
        float lastScale = 1.0f;
        uint8_t restartDone = 0;
        const Bone* hierarchyBone = nullptr;
        uint8_t globalScale = 0;

        bool operator==(const ChildLinkEntry& other) const { return link == other.link; }
    };

    // One modifier (count -1) or count of them, in 16-byte aligned storage.
    static BaseObject* Create(int32_t count) { return CreateObjects<CHavokChildListModifier>(count); }

    CHavokChildListModifier();
    ~CHavokChildListModifier() override = default;

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitModifier(*this); }
    // No constants of its own.
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // The children move every frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }
    // A draw's application, once at the first buffer offered: Update with that block, the drawn
    // link and node.
    bool ApplyToBuffer(PropertyApplyContext& context, int buffer) override;

    void SetAnimManager(CAnimManager* manager) { m_pAnimManager = manager; }
    // The link whose draws place the children; the draws of other links whose nodes share the
    // modifier (links of one model sharing their draw geometries) leave them alone. None: any.
    void SetCarrier(const Link* carrier) { m_pCarrier = carrier; }
    CAnimManager* GetAnimManager() const { return m_pAnimManager; }

    // Binds child to bone (up to 31 characters; "NO_BONE" for the parent itself). A child
    // named on a bone is hidden until the bone is found; a "NO_BONE" child is shown. A child
    // already in the list, a 65th child and a non-finite offset or rotation are refused
    // (logged), the list unchanged.
    void AttachLink(const Common::Vector3& offset, bool localPosition, Link* child, const char* bone,
                    uint32_t mode, const Common::Quaternion& rotation, bool globalScale, bool restart);
    // The last entry takes the child's place.
    void DetachLink(const Link* child);
    // Render thread: places every child from the parent's snapshot and node; always true.
    bool Update(PropertyBufferBlock* constants, const LinkState* parent, const Node* node);
    // Lets the visitor visit every modifier of every node of the link.
    static void ApplyVisitorToLink(Link& link, PropertyVisitor& visitor);

    int GetChildCount() const { return m_children.Count(); }
    // A copy of the entry at the position (under the lock).
    ChildLinkEntry GetChild(int position);

private:
    void PlaceOnParent(ChildLinkEntry& entry, const LinkState& parent);
    void PlaceOnBone(ChildLinkEntry& entry, const LinkState& parent, class CMotionActor& actor);
    void PlaceWithoutBone(ChildLinkEntry& entry, const LinkState& parent);
    void ApplyGlobalScale(ChildLinkEntry& entry, float scale);

    CAnimManager* m_pAnimManager = nullptr;
    const Link* m_pCarrier = nullptr; // not owned
    Common::TSlotList<ChildLinkEntry> m_children{kMaxChildren};
    Common::CMutex m_lock;
};
} // namespace ZorRenderer
