// CLevelNodeInterestPoint: reading, copying, turning and writing.
#include "Src/Level/LevelNodeInterestPoint.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Reads, copies and writes an interest point together with the offset of its effect. The offset is
// stored already turned: SetRotation updates it with each change of rotation, and copying and
// writing take it as it stands.
CLevelNodeInterestPoint::CLevelNodeInterestPoint(const TiXmlElement& element, int32_t type)
    : CLevelNode(element, type)
{
    const char* interest = LevelChildText(element, "Interest");
    // Missing text gives 0, and so does text that does not start with a number.
    m_iInterest = interest ? int32_t(std::atoi(interest)) : 0;
    ReadLevelText(element, "DestructionAnim", m_szDestructionAnim, sizeof(m_szDestructionAnim));
    m_effectPosition = ReadLevelVector(element, "EffectPosition", m_effectPosition);
    m_bEffectExists = ReadLevelBool(element, "EffectExists", true);
}

CLevelNodeInterestPoint::CLevelNodeInterestPoint(const CLevelNodeInterestPoint& source, int32_t, int32_t type)
    : CLevelNode(source, type), m_iInterest(source.m_iInterest), m_effectPosition(source.m_effectPosition),
      m_bEffectExists(source.m_bEffectExists)
{
    std::memcpy(m_szDestructionAnim, source.m_szDestructionAnim, sizeof(m_szDestructionAnim));
}

void CLevelNodeInterestPoint::SetRotation(const Common::Quaternion& rotation)
{
    // The old rotation is needed here, so this must precede the base call. The offset already
    // contains that rotation, and only the difference may be applied: going from 30 to 90 degrees
    // about one axis turns it by 60.
    const Common::Quaternion change = rotation.Multiply(GetRotation().Inverse());
    CLevelNode::SetRotation(rotation);
    m_effectPosition = change.RotateVector(m_effectPosition);
}

TiXmlElement* CLevelNodeInterestPoint::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelInt(*element, "Interest", m_iInterest);
    AddLevelText(*element, "DestructionAnim", m_szDestructionAnim);
    if (m_bEffectExists)
    {
        AddLevelText(*element, "EffectExists", "true");
        AddLevelVector(*element, "EffectPosition", m_effectPosition);
    }
    return element;
}
} // namespace Gnar
