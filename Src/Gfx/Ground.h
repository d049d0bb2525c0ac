// CGround: a dungeon's ground as the game keeps it without a mesh: its size in world units,
// its cell grid, its placement, the octree that holds it, the sun values and the five bloom
// values, and the saved payload of all of them. The textured and the plain ground build on it.
// Digging and room building change the cells' tiles and mark the chunks they lie in dirty;
// without a mesh, flushing the chunks only clears the marks.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CLevelNodeRoom;
class CNavMap;
} // namespace Gnar

namespace Gnar::Gfx
{
class CGround
{
public:
    static constexpr uint32_t kCellSize = 100;
    static constexpr uint32_t kMaxCells = 1024;
    static constexpr int kBloomValues = 5;
    // The sun values of a ground that has no sun yet.
    static constexpr Common::Vector4 kDefaultSunColour{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Common::Vector4 kDefaultDirectionalColour{0.15294118f, 0.38823530f, 0.92941177f, 0.359f};
    static constexpr Common::Vector3 kDefaultDirection{-1.0f, -0.8f, -1.0f};
    // Tile types the ground gives dug cells (floor) and room cells built from ground data.
    static constexpr uint8_t kFloorTile = 24;
    static constexpr uint8_t kRoomTile = 25;
    // Cells a ground chunk has on a side.
    static constexpr int32_t kChunkCells = 16;

    // What a ground rebuild works with: the wall height and depth, the ground and its grid
    // (the game world keeps one; an instant hall fills its own).
    struct SBuildRecord
    {
        float m_fWallHeight = 300.0f;
        float m_fDepth = 600.0f;
        CGround* m_pGround = nullptr;
        CNavMap* m_pGrid = nullptr;
    };

    CGround();
    virtual ~CGround();
    CGround(const CGround&) = delete;
    CGround& operator=(const CGround&) = delete;

    // Sizes the ground (world units) and gives it a fresh grid of width / 100 by height / 100
    // cells under its placement; false (nothing changed) for a side not of whole cells or
    // outside 1..1024 cells.
    bool Build(uint32_t width, uint32_t height, int32_t octree);

    virtual bool IsTextured() const { return false; }
    virtual float GetWallHeight() const { return 300.0f; }
    // u32 width, u32 height, the grid's payload, sun colour (4 f32), directional colour
    // (4 f32), direction (3 f32), light type (i32), the bloom values (5 f32). A read of a
    // size not of whole cells or outside 1..1024 cells a side, a grid of another size, or a
    // short stream fails and leaves the ground without a grid.
    virtual void Serialize(ZorRenderer::Serializer s);

    // Stores the light type and the sun values; the sun exists from then on.
    void SetSunLight(int32_t type, const Common::Vector3& direction, const Common::Vector3& sunColour,
                     float sunIntensity, const Common::Vector3& directionalColour,
                     float directionalIntensity);
    void SetBloomValues(const float (&values)[kBloomValues]);
    // Re-places the ground and copies the placement into the grid; the same placement again
    // changes nothing.
    void SetTransform(const Common::Quaternion& rotation, const Common::Vector3& translation);

    // Digging: each listed cell (linear index of the record's grid, each once, those outside
    // skipped) that is not Wall becomes floor and Navigable and is appended to changed; its
    // chunk is marked dirty. With the mark flag (a room's dig, 0 for a hall's) the cell also
    // gets a dug mark (CNavMap::MarkDigged). The direction shapes only a mesh.
    void UpdateRegion(const SBuildRecord& record, Common::TArray<int32_t>& changed,
                      const Common::TArray<int32_t>& cells, int32_t dx, int32_t dy, int32_t mark);
    // A built room's floor: each listed cell becomes the room tile, or floor when the prefab
    // has no ground data; its chunk is marked dirty. The transform, flag and room id shape
    // only a mesh.
    void BuildRoomGround(const SBuildRecord& record, const CLevelNodeRoom* prefab,
                         Common::TArray<int32_t> cells, const Common::Quaternion& rotation,
                         const Common::Vector3& position, int32_t flag, uint16_t roomId);
    // Uploads the chunks marked dirty (no mesh here) and clears the marks; the count flushed.
    int32_t FlushDirtyChunks();
    bool IsChunkDirty(int32_t chunkX, int32_t chunkY) const;
    int32_t GetDirtyChunkCount() const;

    void SetOctreeIndex(int32_t octree) { m_iOctree = octree; }
    int32_t GetOctreeIndex() const { return m_iOctree; }
    uint32_t GetWidth() const { return m_uWidth; }
    uint32_t GetHeight() const { return m_uHeight; }
    CNavMap* GetGrid() const { return m_pGrid.get(); }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    const Common::Vector3& GetTranslation() const { return m_translation; }
    bool HasSun() const { return m_bSun; }
    int32_t GetLightType() const { return m_iLightType; }
    const Common::Vector4& GetSunColour() const { return m_sunColour; }
    const Common::Vector4& GetDirectionalColour() const { return m_directionalColour; }
    const Common::Vector3& GetDirection() const { return m_direction; }
    const float* GetBloomValues() const { return m_afBloom; }

protected:
    // Undo of a failed read: drops what the read gave the ground.
    virtual void ForgetRead();
    // The last step of a read that succeeded: the kind's own tiles and textures.
    virtual void FinishRead() {}

private:
    static void UndoRead(void* ground);
    // Checks a read size and reads the grid; false (the run failed) when either is wrong.
    bool ReadGrid(ZorRenderer::Serializer& s);
    // Marks the chunk of a cell of the record's grid dirty.
    void MarkChunkDirty(const CNavMap& grid, int32_t x, int32_t y);

    Common::Quaternion m_rotation;
    Common::Vector3 m_translation;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    int32_t m_iOctree = 0;
    std::unique_ptr<CNavMap> m_pGrid;
    bool m_bSun = false;
    int32_t m_iLightType = 0;
    Common::Vector4 m_sunColour = kDefaultSunColour;
    Common::Vector4 m_directionalColour = kDefaultDirectionalColour;
    Common::Vector3 m_direction = kDefaultDirection;
    float m_afBloom[kBloomValues] = {};
    // One mark per chunk, row by row over the grid's chunks; sized on the first mark.
    Common::TArray<uint8_t> m_aDirtyChunks;
    int32_t m_iChunkColumns = 0;
};
} // namespace Gnar::Gfx
