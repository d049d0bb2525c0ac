// The link works: the guard and each work's change.
#include "ZorRenderer/LinkWorker.h"

#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/AddBoneNamesToUpdateVisitor.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/ResetBoneIndexVisitor.h"
#include "ZorRenderer/SetBoneNamesOverridedVisitor.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureHolder.h"

namespace ZorRenderer
{
namespace
{
// Applies queued changes to links, their nodes and properties on the render thread. A link work
// captures recycle ids when built and checks them in DoWork; DoWork returns true in every case, so
// a retry is asked for through the delay instead. Modifiers being attached are held by the work
// while it waits, and pass through RecordOrphanModifier before AddModifier so that counts match
// attachments. The removing and destroying works give those counts back node by node. Attaching
// and removing child nodes happens under the octree's lock and ends by lowering the parent's
// modifier counter.
constexpr size_t kRenamePrefixLength = 31;
constexpr size_t kRenamedLength = 63;

// The modifiers of a property that carry the orphan mark, in list order.
std::vector<PropertyModifier*> OrphansOf(const Property& property)
{
    // Collected up front so that a caller may change the property's modifier list while walking
    // the result. The pointers carry no extra count.
    std::vector<PropertyModifier*> orphans;
    for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
        if (PropertyModifier* modifier = property.GetModifier(i); modifier && modifier->IsOrphan())
            orphans.push_back(modifier);
    return orphans;
}

// The first match wins when ids repeat. The pointer goes into the link's node array, so it must
// not be kept across an append or a removal.
Node* FindNode(Link& link, uint32_t nameId)
{
    for (Node& node : link.GetNodes())
        if (node.nameId == nameId)
            return &node;
    return nullptr;
}
} // namespace

void RecordOrphanModifier(Bucket* bucket, PropertyModifier* modifier)
{
    if (!modifier || !bucket)
        return;
    RenderThread* thread = &bucket->GetOwner();
    if (bucket == thread->GetDefaultBucket())
        return;
    // Call this once per attachment: a fresh modifier put on three nodes is listed by the first
    // call and gains a count from each of the other two.
    if (modifier->IsOrphan())
        modifier->AddRef();
    else
        bucket->AddOrphanModifier(modifier);
}

// The count is taken when the work is built, so the modifier survives the wait in the queue even
// if the caller lets go of it.
ModifierHold::ModifierHold(PropertyModifier* modifier) : m_pModifier(modifier)
{
    if (m_pModifier)
        m_pModifier->AddRef();
}

ModifierHold::~ModifierHold()
{
    if (m_pModifier)
        m_pModifier->Release();
}

bool LinkWorker::Guard(RenderWorkerBase& work, const Link* link, uint32_t recycleId)
{
    // Clears the delay a previous attempt may have set; otherwise a work that has finished would
    // still ask to wait.
    work.SetDelay(0.0f);
    if (!link || link->GetRecycleId() != recycleId)
        return false;
    // Tested after the id, so the work does not wait for a link that is loading for another use.
    if (link->IsLoading())
    {
        work.SetDelay(1.0f);
        return false;
    }
    return true;
}

bool ChangeLinkRadiusWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    // With value 1.5, a radius of 2 becomes 3 when multiplying and 1.5 when setting. Multiplying
    // works add up if several are queued.
    for (Node& node : m_pLink->GetNodes())
        if (DrawGeometry* drawGeometry = node.drawGeometry)
            drawGeometry->SetRadius(m_multiply ? drawGeometry->GetRadius() * m_value : m_value);
    m_pLink->QueueBoundsRefresh();
    return true;
}

bool ScaleNodeOffsetWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    // Scales the current offset, not an original one: factor 2 queued twice gives four times the
    // offset.
    for (Node& node : m_pLink->GetNodes())
        node.offset = node.offset.Scale(m_factor);
    return true;
}

bool SetAllNodesVisibilityWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    for (Node& node : m_pLink->GetNodes())
        m_visible ? node.Show() : node.Hide();
    return true;
}

// The ids are copied at construction, so a work using them does not touch the source link later
// and needs no guard for it. A null link gives an empty set.
NodeNameIds::NodeNameIds(const Link* link)
{
    if (!link)
        return;
    const Common::TArray<Node>& nodes = link->GetNodes();
    if (uint32_t(nodes.Count()) > kMax)
        ENGINE_ASSERT(false, "max number of nodes to remove reached");
    // Clamped apart from the assertion above, so ids is not overrun if execution goes on: 20 nodes
    // give 16 ids.
    count = std::min<uint32_t>(uint32_t(nodes.Count()), kMax);
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = nodes[i].nameId;
}

bool SetNodeLinkVisibilityWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    // An id that occurs twice in the source reaches the same first target node both times; a
    // second target node with that id is left as it was.
    for (uint32_t i = 0; i < m_names.count; ++i)
        if (Node* node = FindNode(*m_pLink, m_names.ids[i]))
            m_visible ? node->Show() : node->Hide();
    return true;
}

// Painter mode takes precedence over a node name. Both strings are copied, cut to 255 characters,
// so the caller's buffers need not outlive the call.
AttachLinkPropertyModifierWorker::AttachLinkPropertyModifierWorker(Link* link, PropertyModifier* modifier,
                                                                   Bucket* bucket, const char* nodeName,
                                                                   bool painter, bool detach,
                                                                   const char* excludedPrefix)
    : LinkWorker(link), m_modifier(modifier), m_pBucket(bucket),
      m_nodeName(nodeName ? std::string(nodeName).substr(0, 255) : std::string()),
      m_excludedPrefix(excludedPrefix ? std::string(excludedPrefix).substr(0, 255) : std::string()),
      m_hasPrefix(excludedPrefix != nullptr), m_detach(detach),
      m_mode(painter ? MODE_PAINTER : (nodeName ? MODE_NAMED : MODE_ALL_NODES))
{
}

bool AttachLinkPropertyModifierWorker::IsPainterShader(const std::string& shaderName)
{
    // A case-sensitive search anywhere in the full name, so prefixes and suffixes around these
    // words do not matter.
    for (const char* painter : {"army_painter", "unifiedshaderattach", "props_painter"})
        if (shaderName.find(painter) != std::string::npos)
            return true;
    return false;
}

bool AttachLinkPropertyModifierWorker::Matches(const Node& node) const
{
    switch (m_mode)
    {
    case MODE_PAINTER:
    {
        const Shader* shader = node.drawGeometry ? node.drawGeometry->m_property.GetShader() : nullptr;
        return shader && IsPainterShader(shader->GetFullName());
    }
    case MODE_NAMED:
        // The whole name must be equal, and a nameless node does not match.
        return node.name && m_nodeName == node.name;
    case MODE_ALL_NODES:
        // Nameless nodes are accepted even when a prefix is excluded.
        return !m_hasPrefix || !node.name ||
               std::strncmp(node.name, m_excludedPrefix.c_str(), m_excludedPrefix.size()) != 0;
    }
    return false;
}

void AttachLinkPropertyModifierWorker::ApplyAt(Node& node)
{
    if (!node.drawGeometry)
        return;
    Property& property = node.drawGeometry->m_property;
    if (m_detach)
    {
        property.RemoveModifier(m_modifier.Get());
        return;
    }
    // Recorded before the property takes the modifier, once for each node it is attached to.
    RecordOrphanModifier(m_pBucket, m_modifier.Get());
    property.AddModifier(m_modifier.Get());
}

bool AttachLinkPropertyModifierWorker::DoWork(Renderer&)
{
    if (!Guard() || !m_modifier.Get())
        return true;
    for (Node& node : m_pLink->GetNodes())
    {
        if (!Matches(node))
            continue;
        ApplyAt(node);
        // The named and painter modes stop at the first match, even if a named node has no draw
        // geometry and nothing was applied.
        if (m_mode != MODE_ALL_NODES)
            break;
    }
    return true;
}

bool AttachPropertyModifierWorker::DoWork(Renderer&)
{
    // There is no recycle guard here: the property is a plain pointer and must stay alive until
    // the work has run.
    if (!m_pProperty || !m_modifier.Get())
        return true;
    if (m_detach)
    {
        m_pProperty->RemoveModifier(m_modifier.Get());
    }
    else
    {
        RecordOrphanModifier(m_pBucket, m_modifier.Get());
        m_pProperty->AddModifier(m_modifier.Get());
    }
    // The stored key belongs to the old modifier list, so it is overwritten after attaching and
    // detaching alike.
    m_pProperty->SetLastKey(0xFFFFFFFFu, 0xFFFFFFFFu);
    return true;
}

// The base remembers only the first link's recycle id, so the second link's is captured here. No
// count is taken on the texture, which must stay valid while the work is queued.
ChangeTextureWorker::ChangeTextureWorker(Link* link, Link* secondLink, Texture* texture,
                                         const char* textureName)
    : LinkWorker(link), m_pSecondLink(secondLink),
      m_secondRecycleId(secondLink ? secondLink->GetRecycleId() : 0), m_pTexture(texture),
      m_textureName(textureName ? textureName : "")
{
}

void ChangeTextureWorker::ReplaceInProperty(Property& property, Texture* texture,
                                            const std::string& textureName)
{
    // Replacing a texture leaves the holder in the list, so nth can simply count on until no
    // holder is found.
    for (uint32_t nth = 0;; ++nth)
    {
        auto* holder =
            static_cast<TextureHolder*>(property.FindModifier(TextureHolder::StaticClassId(), nth));
        if (!holder)
            return;
        const Texture* held = holder->GetHeldTexture();
        if (!held || textureName != held->GetName())
            continue;
        // Only the texture changes; the holder's own size and streaming settings are passed back
        // in.
        holder->SetTexture(texture, holder->PublishesSize(), holder->IsStreamed());
        property.ClearReady();
    }
}

bool ChangeTextureWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    // The second link is guarded through the same work, so a wait for either link delays the whole
    // change.
    if (m_pSecondLink && !LinkWorker::Guard(*this, m_pSecondLink, m_secondRecycleId))
        return true;
    if (m_pLink->GetNodes().IsEmpty())
        return true;
    // The first link supplies the name id even when the nodes of the second are the ones scanned.
    // Every scanned node with that id is changed, not just the first.
    const uint32_t nameId = m_pLink->GetNodes()[0].nameId;
    Link& scanned = m_pSecondLink ? *m_pSecondLink : *m_pLink;
    for (Node& node : scanned.GetNodes())
        if (node.nameId == nameId && node.drawGeometry)
            ReplaceInProperty(node.drawGeometry->m_property, m_pTexture, m_textureName);
    return true;
}

bool ChangeTexturePropertyWorker::DoWork(Renderer&)
{
    if (m_pProperty)
        ChangeTextureWorker::ReplaceInProperty(*m_pProperty, m_pTexture, m_textureName);
    return true;
}

bool DecRefCountPropertyModifierWorker::DoWork(Renderer&)
{
    // The mark is tested when the work runs, so a modifier that is not an orphan by then keeps its
    // count.
    if (m_pModifier && m_pModifier->IsOrphan())
        m_pModifier->Release();
    return true;
}

void CheckAttachedLinks(const Link& child, uint32_t childId, const Link& parent, uint32_t parentId)
{
    if (child.GetRecycleId() != childId || parent.GetRecycleId() != parentId)
        ENGINE_ASSERT(false, "A link has been recycled before the beginning of this worker.");
    if (childId == Link::kFreeRecycleId || parentId == Link::kFreeRecycleId)
        ENGINE_ASSERT(false, "This link is recycled!");
    // The attach work lowers this counter when it ends, so it must have been raised when the work
    // was queued.
    if (parent.GetModifierCount() == 0)
        ENGINE_ASSERT(false, "This parent link must have a strict positive modifiers counter");
}

// The prefix and bone name are copied because the description holds only pointers to them. Ids and
// modifier counts are taken now, so that DoWork can tell whether either link was recycled while it
// waited.
AttachLinkToLinkWorker::AttachLinkToLinkWorker(const AttachLinkToLinkDesc& desc)
    : m_desc(desc),
      m_prefix(desc.renamePrefix ? std::string(desc.renamePrefix).substr(0, kRenamePrefixLength) : ""),
      m_boneName(desc.boneName ? std::string(desc.boneName).substr(0, kRenamePrefixLength) : ""),
      m_childId(desc.child ? desc.child->GetRecycleId() : 0),
      m_parentId(desc.parent ? desc.parent->GetRecycleId() : 0)
{
    for (PropertyModifier* modifier : desc.modifiers)
        if (modifier)
            m_holds.push_back(std::make_unique<ModifierHold>(modifier));
}

void AttachLinkToLinkWorker::AttachNode(Node& node, const Node& parentFirst)
{
    DrawGeometry* drawGeometry = node.drawGeometry;
    if (drawGeometry)
    {
        Property& property = drawGeometry->m_property;
        // Steps are cleared before they are set, so a bit in both masks ends up set: exclude 6
        // with include 4 clears step 1 and sets step 2.
        for (uint32_t i = 0; i < 32; ++i)
            if ((m_desc.excludeMask >> i) & 1)
                property.ClearStep(i);
        for (uint32_t i = 0; i < 32; ++i)
            if ((m_desc.includeMask >> i) & 1)
                property.SetStep(i);
        for (uint32_t i = 0; i < uint32_t(AttachLinkToLinkDesc::kModifierCount); ++i)
        {
            PropertyModifier* modifier = m_desc.modifiers[i];
            // Without a filter each non-null modifier is accepted. The filter gets the entry's
            // index, so it can tell the slots apart.
            if (!modifier || (m_desc.filter && !m_desc.filter(node, modifier, i)))
                continue;
            RecordOrphanModifier(m_desc.bucket, modifier);
            property.AddModifier(modifier);
        }
    }
    if (m_desc.rename)
    {
        // A full 31-character prefix leaves room for 32 characters of the node's name.
        const std::string renamed = (m_prefix + (node.name ? node.name : "")).substr(0, kRenamedLength);
        // The text is copied into the bucket because the local string ends with this block;
        // without a bucket SetName gets null.
        node.SetName(m_desc.bucket ? m_desc.bucket->CopyString(renamed.c_str()) : nullptr);
    }
    node.offset = {};
    node.rotation = parentFirst.rotation;
    if (m_desc.radius && drawGeometry)
    {
        const float parentRadius = parentFirst.drawGeometry ? parentFirst.drawGeometry->GetRadius() : 0.0f;
        // Only ever raises the radius: with factor 1.5, a child of 1 under a parent of 2 becomes
        // 3, while a child of 4 stays 4.
        drawGeometry->SetRadius(std::max(drawGeometry->GetRadius(), parentRadius * m_desc.radiusFactor));
    }
    if (!m_desc.keepVisible)
        node.Hide();
}

void AttachLinkToLinkWorker::RebindBones(Node& node)
{
    if (!node.drawGeometry)
        return;
    if (!m_boneName.empty())
    {
        SetBoneNamesOverridedVisitor rename = SetBoneNamesOverridedVisitor::ForEveryBone(m_boneName);
        node.drawGeometry->Accept(rename);
    }
    if (m_desc.updateBones && m_desc.parentActor)
    {
        AddBoneNamesToUpdateVisitor update(m_desc.parent, m_desc.parentActor);
        node.drawGeometry->Accept(update);
    }
    // Runs last, so the bones are looked up again under the names set above.
    ResetBoneIndexVisitor reset;
    node.drawGeometry->Accept(reset);
}

bool AttachLinkToLinkWorker::DoWork(Renderer&)
{
    Link* parent = m_desc.parent;
    Link* child = m_desc.child;
    SetDelay(0.0f);
    // A recycled parent is left untouched, counter included, since that counter now belongs to
    // another use of the link.
    if (!parent || !child || parent->GetRecycleId() != m_parentId)
        return true;
    if (child->GetRecycleId() != m_childId)
    {
        // The parent is still the link this work was queued for, so its counter is lowered
        // although nothing gets attached.
        parent->DecrementModifierCount();
        return true;
    }
    // The counter is kept while waiting; the attempt that finishes the work lowers it.
    if (parent->IsLoading() || child->IsLoading())
    {
        SetDelay(1.0f);
        return true;
    }
    Common::MT::CScopeLock<Common::CMutex> lock(m_desc.octreeLock);
    CheckAttachedLinks(*child, m_childId, *parent, m_parentId);
    // Marks where the copies begin: with 3 parent nodes and 2 child nodes, the loop below handles
    // indices 3 and 4.
    const size_t first = parent->GetNodeCount();
    parent->AppendNodes(*child, m_desc.bucket);
    Common::TArray<Node>& nodes = parent->GetNodes();
    if (!nodes.IsEmpty())
    {
        // If the parent had no nodes, this is the child's own first node, and its rotation then
        // serves all the copies.
        const Node parentFirst = nodes[0];
        for (int32_t i = int32_t(first); i < nodes.Count(); ++i)
        {
            AttachNode(nodes[i], parentFirst);
            RebindBones(nodes[i]);
        }
    }
    child->Hide();
    parent->DecrementModifierCount();
    return true;
}

bool RemoveLinkFromLinkWorker::DoWork(Renderer&)
{
    if (!Guard())
        return true;
    Common::MT::CScopeLock<Common::CMutex> lock(m_pOctreeLock);
    Common::TArray<Node>& nodes = m_pLink->GetNodes();
    for (uint32_t i = 0; i < m_names.count; ++i)
    {
        // Searched afresh for each id, because a removal moves nodes. An id listed twice therefore
        // takes out a second node of that id if there is one.
        Node* node = FindNode(*m_pLink, m_names.ids[i]);
        if (!node)
            continue;
        // Done before the node leaves the array, while its property can still be reached through
        // it.
        if (node->drawGeometry)
            for (PropertyModifier* modifier : OrphansOf(node->drawGeometry->m_property))
                if (RenderThread* thread = RenderThread::GetInstance())
                    thread->DecRefPropertyModifier(modifier, m_pBucket);
        // Order is not kept: taking B out of A, B, C, D leaves A, D, C.
        nodes.RemoveSwap(int32_t(node - nodes.Data()));
    }
    // Lowered once for the whole work, however many nodes were found.
    m_pLink->DecrementModifierCount();
    return true;
}

bool RemoveActorWorker::DoWork(Renderer&)
{
    if (m_pManager)
        m_pManager->RemoveMotionActor(m_handle);
    return true;
}

bool DeleteOctreeWorker::DoWork(Renderer&)
{
    if (!m_pOctree)
        return true;
    // Works keyed by this octree are cancelled first, so that none runs later against the deleted
    // tree.
    if (RenderThread* thread = RenderThread::GetInstance())
        thread->CancelWorkByOwner(reinterpret_cast<uintptr_t>(m_pOctree));
    // The links leave the tree one by one while it is still whole; clearing and deleting follow.
    for (Link* link : m_links)
        if (link)
            m_pOctree->RemoveLink(link, m_pBucket);
    m_pOctree->Clear();
    delete m_pOctree;
    m_pOctree = nullptr;
    return true;
}

bool DestroyOrphanPropertyModifierWorker::DoWork(Renderer&)
{
    // Works on its own copy of the nodes, so it needs no link guard. A modifier on three nodes is
    // released three times, mirroring one RecordOrphanModifier call per attachment.
    for (const Node& node : m_nodes)
        if (node.drawGeometry)
            for (PropertyModifier* modifier : OrphansOf(node.drawGeometry->m_property))
            {
                // Out of the property first: the release may free it.
                node.drawGeometry->m_property.RemoveModifier(modifier);
                modifier->Release();
            }
    return true;
}
} // namespace ZorRenderer
