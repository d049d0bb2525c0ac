// Clipmap: the setup from the source image's header.
#include "ZorRenderer/Clipmap.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
void Clipmap::Setup(const char* path, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipCount,
                    int32_t format, uint32_t windowSize)
{
    if (depth > 1)
        Common::EngineAssert(LOG_POS, "Don't manage volume texture clipmap.");
    SetSourcePath(path);
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_sourceMipCount = mipCount;
    m_format = format;
    m_windowSize = windowSize;
    m_bComputed = false;
}
} // namespace ZorRenderer
