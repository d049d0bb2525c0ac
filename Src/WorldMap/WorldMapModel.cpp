// The world map's model surface: its engine file read and its triangles met by rays.
#include "Src/WorldMap/WorldMapModel.h"

#include "Common/Math/Ray.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/System/FileSystem/DataFiles.h"

namespace Gnar
{
// Turns a model's engine file into triangles and finds where a ray first meets them. A named data
// file and bytes already in memory both go through LinkShape, which is given the scale, and its
// triangles become the new surface's own list. A refused parse gives null, the reason being left
// to LinkShape's error. RayTest walks that list without changing it.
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
    const Common::Ray ray(origin, direction);
    Common::HitResult nearest{false, 0.0f};
    for (const Triangle& triangle : m_triangles)
    {
        const Common::HitResult hit =
            Common::RayTriangleIntersect(triangle.corners[0], triangle.corners[1], triangle.corners[2], ray);
        // The first hit must be taken whatever its distance: nearest starts at 0, so the
        // comparison alone would turn down hits at 12 and 7; with the flag, 12 is kept, then 7
        // replaces it.
        if (hit.hit && (!nearest.hit || hit.distance < nearest.distance))
            nearest = hit;
    }
    // On a miss the caller's distance keeps its old value.
    if (nearest.hit)
        distance = nearest.distance;
    return nearest.hit;
}
} // namespace Gnar
