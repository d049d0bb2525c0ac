// Hierarchy: the skeleton of one skinned model as the renderer sees it, a property modifier on
// the link's draw nodes. It keeps its bones (each with its inverse bind transform), their names
// and optional override names; each time a skinned node draws, it fills the node's
// "SKINBONEQUAT" with one entry per bone from the animated pose of the link, read through the
// animation manager (identity entries without one). Read from engine files by the class
// registry; its visitors rename and re-look-up its bones when nodes move between links.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Utils/Map.h"
#include "ZorRenderer/Bone.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace Anim
{
// The kit's scene: its query answers false.
class IGraphicScene
{
public:
    virtual ~IGraphicScene() = default;
    virtual bool IsAnimated() const { return false; }
};
} // namespace Anim

namespace ZorRenderer
{
class CAnimManager;

// What a draw hands the hierarchy for one node: the node's constant block with its parameter
// lookup, the draw geometry's vertex layout, the link's instance handle, the node's placement.
struct SkinDrawRecord
{
    unsigned char* constants = nullptr;
    const InputLayout* constantLayout = nullptr;
    uint32_t constantSize = 0;
    const InputLayout* vertexLayout = nullptr;
    InstanceHandle handle;
    Common::Vector3 nodePosition;
    Common::Quaternion nodeRotation;
};

class Hierarchy : public PropertyModifier, public Anim::IGraphicScene
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Hierarchy")
    static constexpr const char* kSkinConstant = "SKINBONEQUAT";
    // The constant's format code: two float4 an element.
    static constexpr int32_t kSkinFormat = 20000;
    // Entries whose rotation's squared length is below this invert to zero.
    static constexpr float kEpsilon = 1.1920929e-7f;

    Hierarchy() = default;
    ~Hierarchy() override = default;

    bool Accept(PropertyVisitor& visitor) override { return visitor.VisitHierarchy(*this); }
    // True when the key map holds entries.
    bool IsRenderable() const override { return m_keyMap.Count() > 0; }
    // "SKINBONEQUAT", format 20000, one element a bone.
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // Names block, bones, key map; after a read each bone's hierarchy index is its position,
    // the entries go one after the other when the key map holds any, and the manager is the
    // reading render thread's.
    void Serialize(Serializer serializer) override;

    // Acts for selector 1 on a skinned node (its vertex layout carries "BLENDWEIGHT" or
    // "BLENDINDICES"): identity entries for the bones that fit the constant, then the animated
    // pose through the manager; always true.
    using PropertyModifier::Apply;
    bool Apply(const SkinDrawRecord& record, int selector);
    // A draw's application: the record of the block, the drawn geometry's vertex layout and the
    // context's link and node, applied as selector 1; true.
    bool ApplyToBuffer(PropertyApplyContext& context, int buffer) override;
    // With a manager the pose moves every frame: a new version each frame.
    int32_t GetVersion(int32_t frame) const override
    {
        return m_pAnimManager ? frame : PropertyModifier::GetVersion(frame);
    }
    static bool IsSkinned(const InputLayout* vertexLayout);

    int GetBoneCount() const { return m_bones ? m_iBoneCount : 0; }
    Bone& GetBone(int i) { return m_bones[static_cast<size_t>(i)]; }
    const Bone& GetBone(int i) const { return m_bones[static_cast<size_t>(i)]; }
    // The i-th name; null past the bones.
    const char* GetBoneName(int i) const;
    // The i-th override name when there are overrides, else the name; null past the bones.
    const char* GetBoneLookupName(int i) const;
    bool HasOverrideNames() const { return !m_overrideNames.empty(); }
    // The first bone whose lookup name is name exactly; null when none.
    const Bone* FindBoneByLookupName(const char* name) const;
    // That bone of the first hierarchy among the modifiers of the node's draw geometry.
    static const Bone* FindNodeBone(const Node* node, const char* name);
    // Every bone is looked up again by name at the next skin update.
    void ResetBoneIndices();
    // Replaces the override names; a list whose length is not the bone count changes nothing.
    void SetOverrideBoneNames(const std::vector<std::string>& names);

    // Building a hierarchy in code (tools, tests): the bones with their names, in order.
    void SetBones(const std::vector<std::string>& names, const std::vector<Bone>& bones);
    Common::TMap<uint32_t, int64_t>& GetKeyMap() { return m_keyMap; }
    void SetAnimManager(CAnimManager* manager) { m_pAnimManager = manager; }
    CAnimManager* GetAnimManager() const { return m_pAnimManager; }
    SkinBoneWriter& GetWriter() { return m_writer; }

private:
    // Where each of the first count names of the block starts; false when it holds fewer.
    static bool IndexNames(const std::vector<char>& block, int count, std::vector<uint32_t>& starts);
    void FinishRead(Serializer& serializer);

    Common::TMap<uint32_t, int64_t> m_keyMap;
    SkinBoneWriter m_writer;
    CAnimManager* m_pAnimManager = nullptr;
    using MapElement = Common::TMap<uint32_t, int64_t>::Element;
    std::unique_ptr<Bone[]> m_bones; // 16-byte aligned elements
    int32_t m_iBoneCount = 0;
    // The names and key map blocks as a serialization run transfers them.
    std::unique_ptr<char[]> m_pNameBlock;
    std::unique_ptr<MapElement[]> m_pMapBlock;
    // Zero-ended names one after the other, and where each starts.
    std::vector<char> m_names;
    std::vector<uint32_t> m_nameStarts;
    std::vector<char> m_overrideNames;
    std::vector<uint32_t> m_overrideStarts;
};
} // namespace ZorRenderer
