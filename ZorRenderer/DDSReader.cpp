// The texture reader's entry points: request checks, the format peek and the DDS header.
#include "ZorRenderer/DDSReader.h"

#include <atomic>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Stream/IOSTreamBase.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kPixelFormatRgb = 0x40;

std::atomic<DDSLoader> s_ddsLoader{nullptr};

uint32_t Field(const unsigned char* header, uint32_t offset)
{
    return Common::LoadOrdered<uint32_t>(header + offset, false);
}
} // namespace

DDSLoader SetDDSLoader(DDSLoader loader)
{
    return s_ddsLoader.exchange(loader);
}

bool LoadTextureFromStream(const TextureLoadRequest& request)
{
    if (!request.texture || !request.texture->m_pRef)
    {
        Common::EngineAssert(LOG_POS, "Buffer reference must be reserved");
        return false;
    }
    if (!request.stream)
    {
        Common::EngineAssert(LOG_POS, "No Stream");
        return false;
    }
    unsigned char magic[4] = {};
    const bool peeked = request.stream->ReadExact(magic, 4);
    request.stream->Rewind();
    if (!peeked || std::memcmp(magic, "DDS ", 4) != 0)
    {
        LogMessage(LOG_POS, "platform does not support gtf files");
        return false;
    }
    const DDSLoader loader = s_ddsLoader.load();
    if (!loader)
    {
        LogMessage(LOG_POS, "No DDS level reader installed");
        return false;
    }
    return loader(request);
}

bool ReadDDSHeader(IOSTreamBase* stream, DDSHeaderInfo& info)
{
    info = DDSHeaderInfo();
    if (!stream)
        return false;
    unsigned char header[kHeaderSize];
    if (!stream->ReadExact(header, kHeaderSize) || std::memcmp(header, "DDS ", 4) != 0)
    {
        stream->ReleaseCache();
        return false;
    }
    info.height = Field(header, 12);
    info.width = Field(header, 16);
    info.depth = Field(header, 24);
    info.mipCount = Field(header, 28);
    info.format = (Field(header, 80) & kPixelFormatRgb) ? 32 : Field(header, 84);
    if (info.mipCount == 0)
        Common::EngineAssert(LOG_POS, "Bad DDS file");
    return true;
}
} // namespace ZorRenderer
