// CLevelNodeGroup: a level node that owns other nodes (an element, a room, a dungeon), in one
// flat list in creation order (each node before its own children; the tree lives in the
// parent links). Moving, turning, scaling or hiding the group does the same to its children.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Common/Utils/SlotList.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeGroup : public CLevelNode
{
public:
    static constexpr int kRegistrationNameSize = 32;
    static constexpr int kFileNameSize = 256;
    static constexpr int kMaxAnchors = 32;
    using NodeList = Common::TSlotList<CLevelNode*>;

    CLevelNodeGroup(const TiXmlElement& element, int32_t type);
    // A group whose content comes from fileName; the node takes the same name.
    CLevelNodeGroup(const char* fileName, int32_t type);
    // Copies the node part, the names and every child (with CLevel's copy of each, into the
    // octree), keeping the children's parent links inside the copy.
    CLevelNodeGroup(const CLevelNodeGroup& source, int32_t octree, int32_t type);
    ~CLevelNodeGroup() override;

    void SetPosition(const Common::Vector3& position) override;
    void SetRotation(const Common::Quaternion& rotation) override;
    void SetScale(float scale) override;
    void SetTransform(const NodeTransform& transform) override;
    void SetVisible(bool visible) override;
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    void Activate() override;
    // Loads the group's file under the content transform of the group under transform.
    virtual void LoadContent(const NodeTransform& transform, int32_t octree);
    // Reads what the group's own class keeps of its file's root (nothing for a plain group).
    virtual void ReadRoot(const TiXmlElement& root, int32_t octree, int32_t clan);

    // Appends a node unless it is null or a child already.
    void AddChild(CLevelNode* node);
    // Deletes a child (the last takes its place); false when it is not a child.
    bool RemoveChild(CLevelNode* node);
    const Common::TArray<CLevelNode*>& GetChildren() const { return m_aChildren; }
    // The interest points of an element placed in a dungeon, tied to its cells (not copied).
    Common::TArray<InterestPointLink>& GetInterestLinks() { return m_aInterestLinks; }
    const Common::TArray<InterestPointLink>& GetInterestLinks() const { return m_aInterestLinks; }

    // Interest points (type 30), from the last child to the first, or the first to the last.
    void CollectInterestPoints(NodeList& list) const;
    void CollectInterestPointsForward(NodeList& list) const;
    // Empties list, then tiles and foundations (types 4, 29) from the last child to the first.
    void CollectTiles(NodeList& list) const;
    // Tiles and foundations, or lights, tiles, effects and elements (types 3, 4, 5, 31), that
    // hang under the first anchor node (type 2 or 33) named name.
    void CollectTilesUnder(NodeList& list, const char* name) const;
    void CollectNodesUnder(NodeList& list, const char* name) const;
    // Pauses or resumes the sounds of the group and of its elements.
    void PauseSounds(bool pause);

    const char* GetFileName() const { return m_szFileName; }
    void SetFileName(const char* fileName);
    const char* GetRegistrationName() const { return m_szRegistrationName; }
    void SetRegistrationName(const char* name);

private:
    template <typename Pick> void CollectUnder(NodeList& list, const char* name, Pick pick) const;

    char m_szRegistrationName[kRegistrationNameSize] = {};
    Common::TArray<CLevelNode*> m_aChildren; // owned
    Common::TArray<InterestPointLink> m_aInterestLinks;
    char m_szFileName[kFileNameSize] = {};
};
} // namespace Gnar
