// Decal level nodes.
#include "Src/Level/LevelNodeDecal.h"

#include <tinyxml.h>

#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
namespace
{
// Builds a level node that is also a decal, either from XML or from another such node. Both
// constructors fill the texture name first and then go through Build, which creates the decal and
// gives its renderer link the node's position and rotation. The scale is afterwards held by the
// link, and colour and projection by the decal part, so copying and writing read them back from
// there.
constexpr int kSearchedCharacters = 251;

// Cuts the name at the blank that follows the first three-letter extension so followed.
void CutBlankAfterExtension(char* name)
{
    // The index stops at 250, so name[i + 4] reaches 254 at most, inside the 256-byte texture
    // buffer.
    for (int i = 0; i < kSearchedCharacters && name[i]; ++i)
    {
        if (name[i] != '.')
            continue;
        // The length test must come first, so that nothing behind the terminator is read. In
        // "a.b.dds x" the dot at 1 fails, as index 5 holds a 'd'; the dot at 3 has its blank at 7,
        // which leaves "a.b.dds".
        if (std::strlen(name + i) > 4 && name[i + 4] == ' ')
        {
            name[i + 4] = '\0';
            return;
        }
    }
}
} // namespace

CLevelNodeDecal::CLevelNodeDecal(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    ReadLevelText(element, "TEXTURE_DFF", m_szTexture, sizeof(m_szTexture));
    CutBlankAfterExtension(m_szTexture);
    Build(ReadLevelBool(element, "GROUND_ONLY", false), ReadLevelFloat(element, "DECAL_SIZE", 0.0f),
          ReadLevelVector(element, "COLOR", {0.5f, 0.5f, 0.5f}), ReadLevelFloat(element, "ZSIZE", 1.0f));
}

CLevelNodeDecal::CLevelNodeDecal(const CLevelNodeDecal& source, int32_t, int32_t type)
    : CLevelNode(source, type)
{
    Common::CopyBounded(m_szTexture, source.m_szTexture);
    // Colour and scale come from the source's present state, not from its XML; a source without a
    // link gives scale 1.0.
    const Common::Vector4& colour = source.ModulateColour();
    Build(source.IsGroundOnly(), source.GetLinkScale(), {colour.x, colour.y, colour.z},
          source.GetProjectionScale());
}

void CLevelNodeDecal::Build(bool groundOnly, float scale, const Common::Vector3& colour,
                            float projectionScale)
{
    Create(false, 0, m_szTexture, false, groundOnly, false);
    // Without a link, placement and scale are skipped, but colour and projection are still set.
    if (ZorRenderer::Link* link = GetLink())
    {
        link->SetPosition(Common::FixedVector3::FromVector3(GetPosition()));
        link->SetRotation(GetRotation());
        link->SetScale(scale);
    }
    // This is a reference into the decal, and only x, y and z are overwritten, so the fourth
    // component keeps its value.
    Common::Vector4& modulate = ModulateColour();
    modulate.x = colour.x;
    modulate.y = colour.y;
    modulate.z = colour.z;
    SetModulateColor(modulate);
    SetProjectionScale(projectionScale);
}

float CLevelNodeDecal::GetLinkScale() const
{
    const ZorRenderer::Link* link = GetLink();
    return link ? link->GetScale() : 1.0f;
}

void CLevelNodeDecal::SetPosition(const Common::Vector3& position)
{
    // Link and node each hold a position, so both must be moved or they would disagree.
    if (ZorRenderer::Link* link = GetLink())
        link->SetPosition(Common::FixedVector3::FromVector3(position));
    CLevelNode::SetPosition(position);
}

TiXmlElement* CLevelNodeDecal::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelText(*element, "TEXTURE_DFF", m_szTexture);
    AddLevelFloat(*element, "DECAL_SIZE", GetLinkScale());
    AddLevelText(*element, "GROUND_ONLY", IsGroundOnly() ? "true" : "false");
    const Common::Vector4& colour = ModulateColour();
    AddLevelVector(*element, "COLOR", {colour.x, colour.y, colour.z});
    AddLevelFloat(*element, "ZSIZE", GetProjectionScale());
    return element;
}
} // namespace Gnar
