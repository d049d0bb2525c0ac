// UserData: one record of a link's user-data chain: a type byte, a size and that many raw
// bytes (a META block, for one), and the next record. The record owns its bytes; the chain's
// owner frees the records.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
struct UserData
{
    uint8_t type = 0;
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> data;
    UserData* next = nullptr;

    // Size, type byte, the bytes, then the next record as a pending reference. A size past
    // the stream's rest is refused before anything is allocated.
    void Serialize(Serializer serializer);
};
} // namespace ZorRenderer
