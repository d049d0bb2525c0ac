// CWorldMapModel: the world map's surface read from the map model's engine file: the triangles
// the model draws, placed as the map object draws them (at the origin under the map's scale).
// Every peer reads the same file alike, whatever its render thread has loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Src/WorldMap/WorldMapSurface.h"
#include "ZorRenderer/LinkShape.h"

namespace Gnar
{
class CWorldMapModel : public IWorldMapSurface
{
public:
    using Triangle = ZorRenderer::LinkShape::Triangle;

    explicit CWorldMapModel(std::vector<Triangle> triangles) : m_triangles(std::move(triangles)) {}

    // The surface of a model (a data-file name of the engine kind, as render objects name
    // their models); null with the reason when the file does not open or is refused.
    static std::unique_ptr<CWorldMapModel> Load(const char* modelFile, float scale, std::string& error);
    // The surface of an engine file's bytes.
    static std::unique_ptr<CWorldMapModel> Read(std::vector<uint8_t> bytes, float scale, std::string& error);

    // The nearest triangle the ray meets from its origin on (both faces); triangles the ray
    // runs along are passed over.
    bool RayTest(const Common::Vector3& origin, const Common::Vector3& direction,
                 float& distance) const override;
    size_t GetTriangleCount() const { return m_triangles.size(); }

private:
    std::vector<Triangle> m_triangles;
};
} // namespace Gnar
