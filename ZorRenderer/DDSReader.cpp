// The texture reader's entry points: request checks, the format peek and the DDS header.
#include "ZorRenderer/DDSReader.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Stream/IOSTreamBase.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureReader.h"

namespace ZorRenderer
{
namespace
{
// Checks a texture request and its first four bytes before handing it to LoadDDS, and separately
// reads just the header for callers that need only sizes, mip count and format. Both report
// failure by returning false.
constexpr uint32_t kHeaderSize = DDSHeader::kSize;
} // namespace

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
    // Rewinds before the result is looked at, so LoadDDS reads the magic again as part of the
    // file.
    request.stream->Rewind();
    if (!peeked || std::memcmp(magic, "DDS ", 4) != 0)
    {
        LogMessage(LOG_POS, "platform does not support gtf files");
        return false;
    }
    return LoadDDS(request);
}

bool ReadDDSHeader(IOSTreamBase* stream, DDSHeaderInfo& info)
{
    // Reset first, so a failed read leaves default values instead of those of an earlier file.
    info = DDSHeaderInfo();
    if (!stream)
        return false;
    unsigned char header[kHeaderSize];
    DDSHeader fields;
    if (!stream->ReadExact(header, kHeaderSize) || !ParseDDSHeader(header, fields))
    {
        stream->ReleaseCache();
        return false;
    }
    info.height = fields.height;
    info.width = fields.width;
    info.depth = fields.depth;
    info.mipCount = fields.mipCount;
    info.format = fields.IsRgb() ? 32 : fields.fourCC;
    // A zero mip count is reported, but the filled info is still returned with true.
    if (info.mipCount == 0)
        Common::EngineAssert(LOG_POS, "Bad DDS file");
    return true;
}
} // namespace ZorRenderer
