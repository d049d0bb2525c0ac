// Clipmap: a source texture far larger than the device takes, shown through a small pyramid
// of the whole image and a stack of windows around a centre. The loading thread sets it up
// from the source's DDS header; the process thread computes its levels and textures.
#pragma once

#include <cstdint>
#include <string>

namespace ZorRenderer
{
class Bucket;

class Clipmap
{
public:
    Clipmap() = default;
    Clipmap(const Clipmap&) = delete;
    Clipmap& operator=(const Clipmap&) = delete;
    virtual ~Clipmap() = default;

    // Stores the source's path, sizes, mip count and format and the window size, and clears
    // the computed flag. A depth above 1 reports "Don't manage volume texture clipmap." and
    // the setup goes on.
    void Setup(const char* path, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipCount,
               int32_t format, uint32_t windowSize);
    // Computes the levels and creates the pyramid and stack textures in bucket; true when
    // the first upload is queued.
    virtual bool Compute(Bucket* bucket) = 0;

    const std::string& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const char* path) { m_sourcePath = path ? path : ""; }
    uint32_t GetSourceWidth() const { return m_sourceWidth; }
    uint32_t GetSourceHeight() const { return m_sourceHeight; }
    uint32_t GetSourceMipCount() const { return m_sourceMipCount; }
    int32_t GetFormat() const { return m_format; }
    uint32_t GetWindowSize() const { return m_windowSize; }
    bool IsComputed() const { return m_bComputed; }

protected:
    void SetComputed(bool computed) { m_bComputed = computed; }

private:
    std::string m_sourcePath;
    int32_t m_format = -1;
    uint32_t m_windowSize = 0;
    uint32_t m_sourceWidth = 0;
    uint32_t m_sourceHeight = 0;
    uint32_t m_sourceMipCount = 0;
    bool m_bComputed = false;
};
} // namespace ZorRenderer
