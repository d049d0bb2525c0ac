// The world map's model surface: its engine file read and its triangles met by rays.
#include "Src/WorldMap/WorldMapModel.h"

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/System/FileSystem/DataFiles.h"

namespace Gnar
{
std::unique_ptr<CWorldMapModel> CWorldMapModel::Load(const char* modelFile, float scale, std::string& error)
{
    const std::string path = modelFile && *modelFile
                                 ? Common::GetDataPath(modelFile, Common::DATA_KIND_ENGINE, true)
                                 : std::string();
    ZorRenderer::IOSTreamMemory stream;
    if (path.empty() || !stream.OpenRead(path.c_str()))
    {
        error = "the file does not open";
        return nullptr;
    }
    ZorRenderer::LinkShape shape;
    if (!shape.Read(&stream, scale, error))
        return nullptr;
    return std::make_unique<CWorldMapModel>(shape.GetTriangles());
}

std::unique_ptr<CWorldMapModel> CWorldMapModel::Read(std::vector<uint8_t> bytes, float scale,
                                                     std::string& error)
{
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::LinkShape shape;
    if (!shape.Read(&stream, scale, error))
        return nullptr;
    return std::make_unique<CWorldMapModel>(shape.GetTriangles());
}

bool CWorldMapModel::RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                             float& distance) const
{
    bool hit = false;
    float nearest = 0.0f;
    for (const Triangle& triangle : m_triangles)
    {
        // Moller-Trumbore: the hit as barycentric u, v and the distance t along the ray.
        const Common::Vector3 a = triangle.corners[0];
        const Common::Vector3 edge1 = triangle.corners[1].Minus(a);
        const Common::Vector3 edge2 = triangle.corners[2].Minus(a);
        const Common::Vector3 p = direction.Cross(edge2);
        const float determinant = edge1.Dot(p);
        if (determinant == 0.0f)
            continue;
        const float inverse = 1.0f / determinant;
        const Common::Vector3 s = origin.Minus(a);
        const float u = s.Dot(p) * inverse;
        if (!(u >= 0.0f && u <= 1.0f))
            continue;
        const Common::Vector3 q = s.Cross(edge1);
        const float v = direction.Dot(q) * inverse;
        if (!(v >= 0.0f && u + v <= 1.0f))
            continue;
        const float t = edge2.Dot(q) * inverse;
        if (!(t >= 0.0f) || (hit && t >= nearest))
            continue;
        hit = true;
        nearest = t;
    }
    if (hit)
        distance = nearest;
    return hit;
}
} // namespace Gnar
