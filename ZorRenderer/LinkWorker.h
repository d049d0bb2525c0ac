// Render-thread works that change scene links and their modifiers. A link work remembers the
// link's recycle id when it is queued: a link freed and reused meanwhile is left alone, and a
// link still loading makes the work wait a frame and try again. Their owner key is the link's
// octree, so the octree's deletion cancels them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Mutex.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class Bucket;
class CAnimManager;
class CMotionActor;
class LOctreeRoot;
class Property;
class PropertyModifier;
class Texture;

// Keeps the modifier alive with the bucket it is attached through: a bucket other than the
// default one lists it as orphan once; one already marked only gains a count.
void RecordOrphanModifier(Bucket* bucket, PropertyModifier* modifier);

// A counted modifier for as long as the holder lives (none for null).
class ModifierHold
{
public:
    explicit ModifierHold(PropertyModifier* modifier = nullptr);
    ModifierHold(const ModifierHold&) = delete;
    ModifierHold& operator=(const ModifierHold&) = delete;
    ~ModifierHold();
    PropertyModifier* Get() const { return m_pModifier; }

private:
    PropertyModifier* m_pModifier;
};

// The base of the link works: the link, its recycle id when queued, and the guard.
class LinkWorker : public RenderWorkerBase
{
public:
    explicit LinkWorker(Link* link) : m_pLink(link), m_recycleId(link ? link->GetRecycleId() : 0) {}
    uint64_t GetOwnerKey() const override { return m_pLink ? m_pLink->GetOwnerKey() : 0; }
    // The link guard: true when the work may run now. A recycled link (or none) leaves the
    // delay at 0 and the work goes; a loading one sets it to 1 and the work runs next frame.
    static bool Guard(RenderWorkerBase& work, const Link* link, uint32_t recycleId);

protected:
    bool Guard() { return Guard(*this, m_pLink, m_recycleId); }

    Link* m_pLink;
    uint32_t m_recycleId;
};

// Every node's draw-geometry radius set to, or multiplied by, a value; then the link's bounds
// are refreshed (update queue).
class ChangeLinkRadiusWorker : public LinkWorker
{
public:
    ChangeLinkRadiusWorker(Link* link, float value, bool multiply)
        : LinkWorker(link), m_value(value), m_multiply(multiply)
    {
    }
    bool DoWork(Renderer& renderer) override;

private:
    float m_value;
    bool m_multiply;
};
using MultiplyLinkRadiusWorker = ChangeLinkRadiusWorker;

// Every node's offset times the factor.
class ScaleNodeOffsetWorker : public LinkWorker
{
public:
    ScaleNodeOffsetWorker(Link* link, float factor) : LinkWorker(link), m_factor(factor) {}
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    float m_factor;
};

// Every node shown or hidden.
class SetAllNodesVisibilityWorker : public LinkWorker
{
public:
    SetAllNodesVisibilityWorker(Link* link, bool visible) : LinkWorker(link), m_visible(visible) {}
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    bool m_visible;
};

// The name ids of a link's nodes, at most 16 ("max number of nodes to remove reached" for a
// link with more; its first 16 are taken).
struct NodeNameIds
{
    static constexpr uint32_t kMax = 16;
    explicit NodeNameIds(const Link* link);
    uint32_t ids[kMax] = {};
    uint32_t count = 0;
};

// For each name id of the source link, the first node of the target link (the guarded one) of
// that name id is shown or hidden.
class SetNodeLinkVisibilityWorker : public LinkWorker
{
public:
    SetNodeLinkVisibilityWorker(const Link* source, Link* target, bool visible)
        : LinkWorker(target), m_names(source), m_visible(visible)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    NodeNameIds m_names;
    bool m_visible;
};

// Attaches (or detaches) a modifier to the link's nodes: in painter mode to the first node whose
// shader is a painter, with a node name to the first node of that name, else to every node whose
// name does not start with the excluded prefix. Holds a count of the modifier.
class AttachLinkPropertyModifierWorker : public LinkWorker
{
public:
    enum EMode
    {
        MODE_ALL_NODES,
        MODE_NAMED,
        MODE_PAINTER,
    };
    AttachLinkPropertyModifierWorker(Link* link, PropertyModifier* modifier, Bucket* bucket,
                                     const char* nodeName, bool painter, bool detach,
                                     const char* excludedPrefix);
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;
    EMode GetMode() const { return m_mode; }
    // The shader names painter mode looks for.
    static bool IsPainterShader(const std::string& shaderName);

private:
    bool Matches(const Node& node) const;
    // Attaches or detaches at the node.
    void ApplyAt(Node& node);

    ModifierHold m_modifier;
    Bucket* m_pBucket;
    std::string m_nodeName;
    std::string m_excludedPrefix;
    bool m_hasPrefix;
    bool m_detach;
    EMode m_mode;
};

// Adds (or removes) a modifier on a property, then has the property's key computed again.
class AttachPropertyModifierWorker : public RenderWorkerBase
{
public:
    AttachPropertyModifierWorker(Property* property, PropertyModifier* modifier, Bucket* bucket, bool detach)
        : m_pProperty(property), m_modifier(modifier), m_pBucket(bucket), m_detach(detach)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    Property* m_pProperty;
    ModifierHold m_modifier;
    Bucket* m_pBucket;
    bool m_detach;
};

// Gives the texture holders of a property (or of the nodes of a link named like its first node)
// that hold a texture of the name the new texture; the property's readiness is asked again.
class ChangeTextureWorker : public LinkWorker
{
public:
    ChangeTextureWorker(Link* link, Link* secondLink, Texture* texture, const char* textureName);
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;
    // The replacement on one property.
    static void ReplaceInProperty(Property& property, Texture* texture, const std::string& textureName);

private:
    Link* m_pSecondLink;
    uint32_t m_secondRecycleId;
    Texture* m_pTexture;
    std::string m_textureName;
};

class ChangeTexturePropertyWorker : public RenderWorkerBase
{
public:
    ChangeTexturePropertyWorker(Property* property, Texture* texture, const char* textureName)
        : m_pProperty(property), m_pTexture(texture), m_textureName(textureName ? textureName : "")
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    Property* m_pProperty;
    Texture* m_pTexture;
    std::string m_textureName;
};

// One count of an orphan modifier released (release queue).
class DecRefCountPropertyModifierWorker : public RenderWorkerBase
{
public:
    explicit DecRefCountPropertyModifierWorker(PropertyModifier* modifier) : m_pModifier(modifier) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    PropertyModifier* m_pModifier;
};

// What attaching a child link's nodes to a parent link takes.
struct AttachLinkToLinkDesc
{
    static constexpr int kModifierCount = 8;
    // Whether a modifier goes to a node: the node, the modifier, its entry index.
    using Filter = std::function<bool(const Node&, PropertyModifier*, uint32_t)>;

    Common::CMutex* octreeLock = nullptr;
    Link* child = nullptr;
    Link* parent = nullptr;
    bool keepVisible = false;
    PropertyModifier* modifiers[kModifierCount] = {};
    bool rename = false;
    // Kept up to 31 characters.
    const char* renamePrefix = nullptr;
    // None: the default bucket.
    Bucket* bucket = nullptr;
    Filter filter;
    uint32_t excludeMask = 0;
    uint32_t includeMask = 0;
    bool radius = false;
    float radiusFactor = 1.5f;
    // The parent's motion actor; the bone every copied hierarchy's bones are renamed to (up to
    // 31 characters, none: names kept); whether the actor looks those bones up at each draw.
    CMotionActor* parentActor = nullptr;
    const char* boneName = nullptr;
    bool updateBones = false;
};

// Copies the child's nodes into the parent (a weapon into a character): each copy gets the
// masks' render steps, the accepted modifiers, optionally a prefixed name, a zero offset and the
// parent's second vector, optionally a radius at least the parent's times the factor, and is
// hidden unless kept visible; then the copies' hierarchies take the bone name for all their
// bones (when one is given), have the parent's actor update them (when asked) and look their
// bones up again. The child is hidden. Holds a count of each modifier.
class AttachLinkToLinkWorker : public RenderWorkerBase
{
public:
    explicit AttachLinkToLinkWorker(const AttachLinkToLinkDesc& desc);
    int GetQueue() const override { return QUEUE_RENDER; }
    uint64_t GetOwnerKey() const override { return m_desc.parent ? m_desc.parent->GetOwnerKey() : 0; }
    bool DoWork(Renderer& renderer) override;

private:
    // Step 4 for one appended node.
    void AttachNode(Node& node, const Node& parentFirst);
    // The bone visitors over the node's modifiers.
    void RebindBones(Node& node);

    AttachLinkToLinkDesc m_desc;
    std::string m_prefix;
    std::string m_boneName;
    std::vector<std::unique_ptr<ModifierHold>> m_holds;
    uint32_t m_childId;
    uint32_t m_parentId;
};

// Reports the recycled and counter faults the attach and remove works check under the lock.
void CheckAttachedLinks(const Link& child, uint32_t childId, const Link& parent, uint32_t parentId);

// Takes out of the parent the first node of each name id of the child (moving the parent's last
// node into its place); the orphan modifiers of each go back to the bucket.
class RemoveLinkFromLinkWorker : public LinkWorker
{
public:
    RemoveLinkFromLinkWorker(Common::CMutex* octreeLock, const Link* child, Link* parent, Bucket* bucket)
        : LinkWorker(parent), m_pOctreeLock(octreeLock), m_names(child), m_pBucket(bucket)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    Common::CMutex* m_pOctreeLock;
    NodeNameIds m_names;
    Bucket* m_pBucket;
};

// The motion actor of the handle removed from the animation manager.
class RemoveActorWorker : public RenderWorkerBase
{
public:
    RemoveActorWorker(CAnimManager* manager, const InstanceHandle& handle)
        : m_pManager(manager), m_handle(handle)
    {
    }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    CAnimManager* m_pManager;
    InstanceHandle m_handle;
};

// Cancels the octree's works, takes the listed links out of it and deletes it.
class DeleteOctreeWorker : public RenderWorkerBase
{
public:
    DeleteOctreeWorker(LOctreeRoot* octree, Bucket* bucket, std::vector<Link*> links)
        : m_pOctree(octree), m_pBucket(bucket), m_links(std::move(links))
    {
    }
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    LOctreeRoot* m_pOctree;
    Bucket* m_pBucket;
    std::vector<Link*> m_links;
};

// One count of every orphan modifier of the nodes of a link's snapshot released.
class DestroyOrphanPropertyModifierWorker : public RenderWorkerBase
{
public:
    explicit DestroyOrphanPropertyModifierWorker(Common::TArray<Node> nodes) : m_nodes(std::move(nodes)) {}
    int GetQueue() const override { return QUEUE_RELEASE; }
    bool DoWork(Renderer& renderer) override;

private:
    Common::TArray<Node> m_nodes;
};
} // namespace ZorRenderer
