// TilesetEntry and its key.
#include "Src/Level/TilesetEntry.h"

#include <cstdio>

#include "Common/Crc32.h"

namespace Gnar
{
// Builds a model's entry and the key that finds it. The key covers the bytes of the whole path,
// even where the stored copy is cut to 255 characters, so another case or slash gives another key.
uint32_t TilesetKey(const char* path)
{
    if (!path)
        return 0;
    uint32_t crc = 0;
    for (const char* c = path; *c; ++c)
        crc = (crc >> 8) ^ Common::Crc32TableEntry(uint8_t((crc ^ uint8_t(*c)) & 0xFF));
    return crc;
}

TilesetEntry::TilesetEntry(const char* path) : m_uKey(TilesetKey(path))
{
    std::snprintf(m_szModelPath, sizeof(m_szModelPath), "%s", path ? path : "");
}

bool TilesetEntry::AddAnim(const char* path, const char* name)
{
    // The count is also the next free index, so 31 is the last one filled.
    if (m_iAnimCount >= kMaxAnims)
        return false;
    std::snprintf(m_aszAnimPaths[m_iAnimCount], kPathSize, "%s", path ? path : "");
    std::snprintf(m_aszAnimNames[m_iAnimCount], kAnimNameSize, "%s", name ? name : "");
    ++m_iAnimCount;
    return true;
}
} // namespace Gnar
