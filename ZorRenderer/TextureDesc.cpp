// TextureDesc: its setters and stored form.
#include "ZorRenderer/TextureDesc.h"

#include "Common/Crc32.h"
#include "Common/Serialization/SerializationManager.h"

namespace ZorRenderer
{
// Keeps the slot name and its CRC-32 in step by sending construction and reading through SetName.
TextureDesc::TextureDesc(const char* path, const char* name)
{
    SetPath(path);
    if (name)
        SetName(name);
}

void TextureDesc::SetName(const char* name)
{
    m_name = name ? name : "";
    m_nameCrc = m_name.empty() ? 0 : Common::Crc32String(m_name.c_str(), 0xFFFFFFFFu);
}

void TextureDesc::Serialize(Serializer serializer)
{
    serializer.SerializeText(&m_path);
    serializer.SerializeText(&m_name);
    serializer.SerializeByte(&m_flag);
    // SerializeText filled m_name directly, so the CRC still belongs to the previous name until
    // SetName runs.
    if (serializer.IsReading() && !serializer.HasFailed())
        SetName(m_name.c_str());
}
} // namespace ZorRenderer
