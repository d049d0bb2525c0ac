// Clipmap: the property modifier through which a shader samples a source texture far larger
// than the device takes: a small "PYRAMID" texture holds the whole source at reduced size, a
// "CLIPSTACK" texture one window of the source per detail level (a slice each), and the
// modifier feeds the constants that map source coordinates into them. The loading thread sets
// it up from the source's DDS header, the process thread computes its levels and textures and
// queues the first upload, which the loading thread reads block by block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/TextureDesc.h"

namespace ZorRenderer
{
class Bucket;
class RenderThread;
class Texture;

class Clipmap : public PropertyModifier
{
public:
    VORLUND_OBJECT_CLASS_ID("ZorRenderer::Clipmap")

    // Levels the per-level update lists track.
    static constexpr uint32_t kMaxLevels = 5;

    // A block of the source to copy into the clip stack: source texels at the record's level
    // (x wrapped by the level's width), destination texels inside the level's window.
    struct UpdateRecord
    {
        int32_t sourceX = 0;
        int32_t sourceY = 0;
        uint32_t destinationX = 0;
        uint32_t destinationY = 0;
        uint32_t level = 0;
    };
    // One texture update QueueUpload sends: the texture, the source level, the source region
    // and the destination (slice = z of the destination).
    struct Upload
    {
        Texture* texture = nullptr;
        uint32_t sourceLevel = 0;
        uint32_t lastLevel = 0;
        int32_t sourceX = 0;
        int32_t sourceY = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t destinationX = 0;
        uint32_t destinationY = 0;
        uint32_t slice = 0;
    };

    Clipmap() = default;
    ~Clipmap() override = default;

    // Stores the source's path, sizes, mip count and format and the window size, and clears
    // the computed flag. A depth above 1 reports "Don't manage volume texture clipmap." and
    // the setup goes on.
    void Setup(const char* path, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipCount,
               int32_t format, uint32_t windowSize);
    // ComputeLevels, then CreateTextures in bucket and the first upload with the whole
    // pyramid; the computed flag takes the result.
    bool Compute(Bucket* bucket);
    // Levels, pyramid mips, centres, per-level records and block size from the sizes ("Clipmap
    // already computed !" when run again). False ("Wrong Clipmap parameters") when the source
    // is no larger than the window (no level) or needs more than five levels.
    bool ComputeLevels();
    // The pyramid (source >> levels, flags 0x28) and the clip stack (window², a slice per
    // level, one mip, flags 0x48, usage 1), each with a shared layout of one element named
    // after its slot.
    bool CreateTextures(Bucket& bucket);
    // The updates of the pyramid (with whole pyramid) and of every level's window around the
    // update centre, neighbouring blocks merged.
    std::vector<Upload> BuildUploads(bool wholePyramid);
    // Sends BuildUploads through the render thread's texture updates (kept-open source).
    void QueueUpload(RenderThread& thread, bool wholePyramid);

    uint32_t GetTextureCount() const override;
    Texture* GetTexture(uint32_t index) const override;
    bool IsComputedAndReady() const;
    bool IsReady() const override { return IsComputedAndReady(); }
    // Its constants change every frame.
    int32_t GetVersion(int32_t frame) const override { return frame; }
    bool Accept(PropertyVisitor& visitor) override;
    // "SOURCESIZE", "STACKCENTER", "STACKDEPTH", "SCALEFACTOR", "FADE".
    void DeclareConstants(std::vector<InputElementDesc>& elements) override;
    // Writes the constants the block's layout has ("Null buffer" without a block; "Size of
    // element is not valid !" for an element of another item size, written only within it);
    // true when one was written, and before computing (nothing to write).
    bool Apply(Property* property, PropertyBufferBlock* block, DrawGeometry* drawGeometry,
               const RenderDrawItem* items) override;
    // The source's descriptor and the window size; reading hands the clipmap to the reading
    // bucket's clipmap loading.
    void Serialize(Serializer serializer) override;

    const std::string& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const char* path);
    uint32_t GetSourceWidth() const { return m_sourceWidth; }
    uint32_t GetSourceHeight() const { return m_sourceHeight; }
    uint32_t GetSourceMipCount() const { return m_sourceMipCount; }
    int32_t GetFormat() const { return m_format; }
    uint32_t GetWindowSize() const { return m_windowSize; }
    uint32_t GetLevelCount() const { return m_levelCount; }
    uint32_t GetPyramidMipCount() const { return m_pyramidMipCount; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    bool IsComputed() const { return m_bComputed; }
    void SetUpdateCentre(float u, float v);
    void SetFade(float fade) { m_fade = fade; }

private:
    void Record(const UpdateRecord& record);
    void FlushLevel(uint32_t level, std::vector<Upload>& uploads);
    Upload MakeUpload(const UpdateRecord& record, uint32_t size) const;

    uint32_t m_reserved = 0;
    Texture* m_pPyramid = nullptr;
    Texture* m_pClipStack = nullptr;
    TextureDesc m_sourceDesc;
    std::string m_sourcePath;
    int32_t m_format = -1;
    uint16_t m_levelCount = 0;
    uint32_t m_windowSize = 0;
    uint32_t m_sourceWidth = 0;
    uint32_t m_sourceHeight = 0;
    uint32_t m_sourceMipCount = 0;
    uint32_t m_pyramidMipCount = 0;
    uint16_t m_blockSize = 0;
    float m_updateCentre[2] = {0.0f, 0.0f};
    float m_shaderCentre[2] = {0.0f, 0.0f};
    std::vector<uint32_t> m_levelRecords;
    std::vector<UpdateRecord> m_pending[kMaxLevels];
    bool m_bComputed = false;
    float m_fade = 1.0f;
};
} // namespace ZorRenderer
