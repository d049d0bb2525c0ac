// CLevelNodeGroup: children, the transform passed on to them, the selections over them.
#include "Src/Level/LevelNodeGroup.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Src/Level/Level.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
namespace
{
// Keeps a group's children in one flat list that owns them, and passes movement, rotation, scale,
// visibility and activation on to them. The tree exists only in the parent links, so the copy
// constructor and CollectUnder depend on a parent standing before its children in the list.
// Rotation and scaling work on each child's offset from the group's position, while a move adds
// the same difference to all of them.
constexpr int32_t kInitialChildren = 64;

bool IsAnchorType(int32_t type)
{
    return type == 2 || type == 33;
}
} // namespace

CLevelNodeGroup::CLevelNodeGroup(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    m_aChildren.Reserve(kInitialChildren);
}

CLevelNodeGroup::CLevelNodeGroup(const char* fileName, int32_t type) : CLevelNode(fileName, type)
{
    m_aChildren.Reserve(kInitialChildren);
    SetFileName(fileName);
}

CLevelNodeGroup::CLevelNodeGroup(const CLevelNodeGroup& source, int32_t octree, int32_t type)
    : CLevelNode(source, type)
{
    SetFileName(source.m_szFileName);
    SetRegistrationName(source.m_szRegistrationName);
    const Common::TArray<CLevelNode*>& children = source.m_aChildren;
    m_aChildren.Reserve(children.Count());
    // A child that could not be copied stays null here. It is left out of m_aChildren, whose
    // positions may therefore differ from the source's.
    std::vector<CLevelNode*> copies(size_t(children.Count()), nullptr); // by source position
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        CLevelNode* copy = CLevel::CloneLevelNode(*children[i], octree);
        if (!copy)
            continue;
        copies[size_t(i)] = copy;
        const CLevelNode* parent = children[i]->GetParent();
        // A direct child of the source gets this group as parent; for a deeper one the parent is
        // searched among the earlier children. If the third child hangs under the first, the
        // search stops at j = 0 and the third copy gets the first copy as parent.
        if (parent == &source)
            copy->SetParent(this);
        for (int32_t j = 0; j < i && parent && parent != &source; ++j)
        {
            if (children[j] == parent)
            {
                copy->SetParent(copies[size_t(j)]);
                break;
            }
        }
        m_aChildren.Add(copy);
    }
}

CLevelNodeGroup::~CLevelNodeGroup()
{
    // Each child leaves the list before it is deleted, and going from the end deletes it before a
    // parent that stands ahead of it.
    while (!m_aChildren.IsEmpty())
    {
        CLevelNode* child = m_aChildren[m_aChildren.Count() - 1];
        m_aChildren.RemoveAt(m_aChildren.Count() - 1);
        delete child;
    }
}

void CLevelNodeGroup::SetFileName(const char* fileName)
{
    // A longer name is cut to fit with its terminator, and null gives an empty name.
    std::snprintf(m_szFileName, sizeof(m_szFileName), "%s", fileName ? fileName : "");
}

void CLevelNodeGroup::SetRegistrationName(const char* name)
{
    std::snprintf(m_szRegistrationName, sizeof(m_szRegistrationName), "%s", name ? name : "");
}

void CLevelNodeGroup::SetPosition(const Common::Vector3& position)
{
    // The difference must be taken before the base call overwrites the old position. Moving the
    // group from x = 10 to x = 13 takes a child at 12 to 15.
    const Common::Vector3 delta = position.Minus(GetPosition());
    CLevelNode::SetPosition(position);
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
        m_aChildren[i]->SetPosition(m_aChildren[i]->GetPosition().Plus(delta));
}

void CLevelNodeGroup::SetRotation(const Common::Quaternion& rotation)
{
    // The change of rotation, q x inverse(o), turns the children's rotations and their offsets
    // from the group alike.
    const Common::Quaternion change = rotation.Multiply(GetRotation().Inverse());
    CLevelNode::SetRotation(rotation);
    const Common::Vector3& centre = GetPosition();
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
    {
        CLevelNode& child = *m_aChildren[i];
        // The offset is taken before the child is changed. After a half turn about an upright
        // axis, a child 2 units to one side of the group stands 2 units to the other side.
        const Common::Vector3 offset = child.GetPosition().Minus(centre);
        child.SetRotation(change.Multiply(child.GetRotation()));
        child.SetPosition(centre.Plus(change.RotateVector(offset)));
    }
}

void CLevelNodeGroup::SetScale(float scale)
{
    // About the group's own position, so a scaled group stays where it stands.
    const Common::Vector3& centre = GetPosition();
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
    {
        CLevelNode& child = *m_aChildren[i];
        child.SetScale(scale);
        // The present offset is multiplied, so repeated calls build on each other: a child 1 unit
        // away is 4 units away after scaling by 2 twice.
        child.SetPosition(centre.Plus(child.GetPosition().Minus(centre).Scale(scale)));
    }
}

void CLevelNodeGroup::SetTransform(const NodeTransform& transform)
{
    SetRotation(transform.m_rotation);
    SetPosition(transform.m_position);
}

void CLevelNodeGroup::SetVisible(bool visible)
{
    CLevelNode::SetVisible(visible);
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
        m_aChildren[i]->SetVisible(visible);
}

TiXmlElement* CLevelNodeGroup::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelText(*element, "FileName", m_szFileName);
    return element;
}

void CLevelNodeGroup::Activate()
{
    for (CLevelNode* child : m_aChildren)
        child->Activate();
}

void CLevelNodeGroup::LoadContent(const NodeTransform& transform, int32_t octree)
{
    CLevel* level = CLevel::GetCurrent();
    if (!level)
        return;
    level->Load(m_szFileName, true, transform.ContentOf(GetRotation(), GetPosition()), this, octree, -1);
}

void CLevelNodeGroup::ReadRoot(const TiXmlElement&, int32_t, int32_t) {}

void CLevelNodeGroup::AddChild(CLevelNode* node)
{
    // The destructor deletes what the list holds, so a node entered twice would be deleted twice.
    if (!node || m_aChildren.Find(node) >= 0)
        return;
    m_aChildren.Add(node);
}

bool CLevelNodeGroup::RemoveChild(CLevelNode* node)
{
    const int32_t position = node ? m_aChildren.Find(node) : -1;
    if (position < 0)
        return false;
    m_aChildren.RemoveSwap(position);
    // The group owns the node, so the caller's pointer must not be used after true is returned.
    delete node;
    return true;
}

void CLevelNodeGroup::CollectInterestPoints(NodeList& list) const
{
    // Unlike CollectTiles, this does not empty the list first, so the points of several groups can
    // be gathered in one list.
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
        if (m_aChildren[i]->GetType() == 30)
            list.Append(m_aChildren[i]);
}

void CLevelNodeGroup::CollectInterestPointsForward(NodeList& list) const
{
    for (CLevelNode* child : m_aChildren)
        if (child->GetType() == 30)
            list.Append(child);
}

void CLevelNodeGroup::CollectTiles(NodeList& list) const
{
    list.Clear();
    for (int32_t i = m_aChildren.Count() - 1; i >= 0; --i)
        if (m_aChildren[i]->GetType() == 4 || m_aChildren[i]->GetType() == 29)
            list.Append(m_aChildren[i]);
}

template <typename Pick> void CLevelNodeGroup::CollectUnder(NodeList& list, const char* name, Pick pick) const
{
    // One pass is enough because parents come before their children. A nested anchor joins the
    // list whatever its name, so a tile under an anchor under the named one is found, but a node
    // whose direct parent is a tile is not.
    NodeList anchors(kMaxAnchors);
    for (CLevelNode* child : m_aChildren)
    {
        const bool underAnchor = anchors.Count() > 0 && anchors.Find(child->GetParent()) >= 0;
        if (IsAnchorType(child->GetType()))
        {
            // While no anchor is held the name decides; afterwards only the parent does, so a
            // second anchor of the same name elsewhere is passed over.
            if (anchors.Count() == 0 ? std::strcmp(child->GetName(), name ? name : "") == 0 : underAnchor)
                anchors.Append(child);
        }
        else if (pick(child->GetType()) && underAnchor)
            list.Append(child);
    }
}

void CLevelNodeGroup::CollectTilesUnder(NodeList& list, const char* name) const
{
    CollectUnder(list, name, [](int32_t type) { return type == 4 || type == 29; });
}

void CLevelNodeGroup::CollectNodesUnder(NodeList& list, const char* name) const
{
    CollectUnder(list, name, [](int32_t type) { return type == 3 || type == 4 || type == 5 || type == 31; });
}

void CLevelNodeGroup::PauseSounds(bool pause)
{
    for (CLevelNode* child : m_aChildren)
    {
        if (child->GetType() == 27)
            child->PauseSound(pause);
        else if (child->GetType() == 31)
            if (auto* element = dynamic_cast<CLevelNodeGroup*>(child))
                element->PauseSounds(pause);
    }
}
} // namespace Gnar
