// CLevelNode: construction from XML, names and copies; the base operations.
#include "Src/Level/LevelNode.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeIds.h"
#include "Src/Level/LevelServices.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
namespace
{
// Builds the state that level nodes share and gives the base behaviour their classes extend. Each
// constructor ends with an id, read from XML or newly made, which the destructor releases. The XML
// and name constructors take their services once from the level that is current at that moment, so
// a later SetCurrent does not change existing nodes; a copy takes its source's services instead.
const CLevelServices* CurrentServices()
{
    const CLevel* level = CLevel::GetCurrent();
    return level ? level->GetServices() : nullptr;
}
} // namespace

CLevelNode::CLevelNode(const TiXmlElement& element, int32_t type)
    : m_iType(type), m_pServices(CurrentServices())
{
    m_uId = ReadLevelUInt(element, "ID");
    if (m_uId != 0)
        RegisterLevelNodeId(m_uId);
    else
        m_uId = NewLevelNodeId();
    ReadLevelText(element, "Name", m_szName, sizeof(m_szName));
    m_position = ReadLevelVector(element, "Position", {});
    // Floor rounds towards minus infinity, so 2.7 becomes 2 and -0.5 becomes -1. Only this
    // constructor does it: SetPosition, SetTransform and Place keep a fractional height.
    m_position.z = std::floor(m_position.z);
    m_rotation = ReadLevelQuaternion(element, "Orientation", {0.0f, 0.0f, 0.0f, 0.0f});
    m_bVisible = ReadLevelBool(element, "Visible", true);
}

CLevelNode::CLevelNode(const char* name, int32_t type)
    : m_uId(NewLevelNodeId()), m_iType(type), m_pServices(CurrentServices())
{
    SetName(name);
}

CLevelNode::CLevelNode(const CLevelNode& source, int32_t type)
    : m_uId(NewLevelNodeId()), m_rotation(source.m_rotation), m_position(source.m_position),
      m_bVisible(source.m_bVisible), m_iType(type), m_pServices(source.m_pServices)
{
    SetName(source.m_szName);
}

CLevelNode::~CLevelNode()
{
    UnregisterLevelNodeId(m_uId);
}

Gfx::CWorld* CLevelNode::GetWorld() const
{
    return m_pServices ? m_pServices->GetWorld() : nullptr;
}

CGameSound* CLevelNode::GetSound() const
{
    return m_pServices ? m_pServices->GetSound() : nullptr;
}

void CLevelNode::SetName(const char* name)
{
    // The buffer size bounds the copy, so a longer name is cut to 255 characters and stays
    // terminated; null gives an empty name.
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void CLevelNode::SetTransform(const NodeTransform& transform)
{
    // Writes the fields without calling the virtual setters, so a class's SetPosition and
    // SetRotation overrides do not run here.
    m_rotation = transform.m_rotation;
    m_position = transform.m_position;
}

TiXmlElement* CLevelNode::WriteXml(const Common::Vector3& origin) const
{
    auto* element = new TiXmlElement("LevelNode");
    char type[25];
    std::snprintf(type, sizeof(type), "%d", m_iType);
    element->SetAttribute("Type", type);
    AddLevelText(*element, "Name", m_szName);
    // Subtracting origin makes the stored position relative: a node at (10, 4, 2) with origin (8,
    // 4, 0) is written as (2, 0, 2).
    AddLevelVector(*element, "Position", m_position.Minus(origin));
    AddLevelQuaternion(*element, "Orientation", m_rotation);
    AddLevelText(*element, "Visible", m_bVisible ? "true" : "false");
    return element;
}

bool CLevelNode::IntersectRay(const Common::Vector3&, const Common::Vector3&, float& distance) const
{
    distance = 0.0f;
    return false;
}

void CLevelNode::Place(const NodeTransform& transform, int32_t)
{
    // The node's present transform is taken as local to the given one, and both results are
    // computed before either field changes. The outcome replaces the local values, so a second
    // call places the node again on top of the first.
    const NodeTransform placed = transform.Place({m_rotation, m_position});
    m_rotation = placed.m_rotation;
    m_position = placed.m_position;
}

void CLevelNode::Instantiate(int32_t) {}
} // namespace Gnar
