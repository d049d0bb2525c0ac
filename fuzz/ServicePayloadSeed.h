// Seeds of the network targets: a service payload is its service id, its code and a body.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorNet/Core/Buffer.h"

namespace Fuzz
{
inline std::vector<uint8_t> ServicePayload(uint8_t service, uint8_t code, const ZorNet::Buffer& body)
{
    std::vector<uint8_t> bytes = {service, code};
    bytes.insert(bytes.end(), body.GetData(), body.GetData() + body.GetSize());
    return bytes;
}
} // namespace Fuzz
