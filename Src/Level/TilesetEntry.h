// TilesetEntry: one model a level's tiles show, declared once in a tileset with its
// animations and options, found by the key of its path; TilesetKey: that key.
#pragma once

#include <cstdint>

namespace Gnar
{
// CRC-32 of the path's bytes with the register starting at 0 and no final inversion (the
// complement of the class id of the same text); 0 for null.
uint32_t TilesetKey(const char* path);

struct TilesetEntry
{
    static constexpr int kPathSize = 256;
    static constexpr int kMaxAnims = 32;
    static constexpr int kAnimNameSize = 64;

    // A zeroed entry of path with radius multiplier 1.0.
    explicit TilesetEntry(const char* path);

    // Appends an animation; a 33rd is dropped. False when dropped.
    bool AddAnim(const char* path, const char* name);

    uint32_t m_uKey = 0;
    char m_szModelPath[kPathSize] = {};
    int32_t m_iModelCount = 1;
    char m_aszAnimPaths[kMaxAnims][kPathSize] = {};
    char m_aszAnimNames[kMaxAnims][kAnimNameSize] = {};
    int32_t m_iAnimCount = 0;
    bool m_bAnimated = false;
    bool m_bAttachable = false;
    bool m_bActivable = false;
    bool m_bTeamColour = false;
    float m_fRadiusMultiplier = 1.0f;
};
} // namespace Gnar
