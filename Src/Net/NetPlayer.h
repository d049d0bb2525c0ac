// NetPlayer: one member of the network session in the lockstep driver's player table.
#pragma once

#include <cstdint>
#include <cstring>

namespace Gnar
{
struct NetPlayer
{
    static constexpr size_t kNameSize = 256;

    int32_t m_iMemberId = 0;
    uint8_t m_uReady = 0;
    char m_szName[kNameSize] = {};

    // Copies the name, cut to 255 characters.
    void SetName(const char* name)
    {
        std::memset(m_szName, 0, sizeof(m_szName));
        if (name)
            std::strncpy(m_szName, name, kNameSize - 1);
    }
};
} // namespace Gnar
