// CTexturedGround: its texture sets and their saved payload.
#include "Src/Gfx/TexturedGround.h"

#include <cstdio>

#include "Common/Serialization/Serializer.h"

namespace Gnar::Gfx
{
namespace
{
const char* const kTextureFolder = "3d\\environments\\gameplay_area_props\\textures\\export\\";
// Per set: the file stem of the dug floor, walls, rock tops and plain ground.
const char* const kSurfaceStems[2][4] = {
    {"corridor_dirt_test", "corridor_wall_test", "ceiling", "corridor_ground_test"},
    {"corridor_dirt_test", "corridor_wall_unliving", "ceiling", "corridor_ground_unliving"}};
// Diffuse, specular and normal, each with the texture loader's conversion option.
const char* const kTextureKinds[3] = {"_diff.tga -bc1a", "_spec.tga -bc1", "_norm.tga -bc3n"};
} // namespace

// The path number holds two choices: path / 3 picks the surface and path % 3 the texture kind.
// Path 7 gives surface 2, "ceiling", and kind 1, "_spec.tga -bc1". Any set other than 1 uses the
// first row of stems.
std::string CTexturedGround::GetBuiltInPath(int32_t set, int32_t path)
{
    if (path < 0 || path >= kPaths)
        return std::string();
    return std::string(kTextureFolder) + kSurfaceStems[set == 1 ? 1 : 0][path / 3] + kTextureKinds[path % 3];
}

void CTexturedGround::SetBuiltInSets()
{
    // The array only grows here, so sets beyond the second are kept.
    while (m_aSets.Count() < 2)
        m_aSets.Add(STextureSet{});
    for (int32_t set = 0; set < 2; ++set)
    {
        m_aSets[set] = STextureSet{};
        // A path longer than the buffer is cut to fit and still ends with a terminator.
        for (int32_t i = 0; i < kPaths; ++i)
            std::snprintf(m_aSets[set].m_aszPaths[i], kPathSize, "%s", GetBuiltInPath(set, i).c_str());
    }
}

// The same calls read or write, depending on the serializer. The count comes first, then the paths
// of each set, then the base class's data; this order is the saved format.
void CTexturedGround::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    uint32_t count = uint32_t(m_aSets.Count());
    s.SerializeUInt(&count);
    if (reading)
        m_aSets.Clear();
    // Testing for failure on each round stops a wrong count from adding more sets once reading has
    // failed.
    for (uint32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        if (reading)
            m_aSets.Add(STextureSet{});
        for (char(&path)[kPathSize] : m_aSets[int32_t(i)].m_aszPaths)
            s.SerializeChars(path, kPathSize);
    }
    // A failed read drops all sets and skips the base class, so no half-read list remains. A
    // failed write leaves the sets alone.
    if (s.HasFailed())
    {
        if (reading)
            m_aSets.Clear();
        return;
    }
    CGround::Serialize(s);
}

void CTexturedGround::ForgetRead()
{
    CGround::ForgetRead();
    m_aSets.Clear();
}

void CTexturedGround::ApplyTextureSet(int32_t n)
{
    // An index out of range selects set 0, even when there are no sets, so check the count before
    // using it.
    m_iAppliedSet = (n >= 0 && n < m_aSets.Count()) ? n : 0;
}
} // namespace Gnar::Gfx
