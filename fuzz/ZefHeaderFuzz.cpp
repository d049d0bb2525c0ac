// Fuzz target of the engine file header reader: any bytes give a checked header or a clean
// failure, and a header read as valid has the magic, version and expected class id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "ZorRenderer/ZefHeader.h"
#include "fuzz/FuzzSupport.h"

namespace
{
const uint32_t kLinkId = Common::MakeClassId("ZorRenderer::Link");

std::vector<uint8_t> WriteHeader(const ZorRenderer::ZefHeader& header)
{
    std::vector<uint8_t> bytes(ZorRenderer::ZefHeader::kSize + 4, 0);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, false);
    ZorRenderer::ZefHeader copy = header;
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(copy, &stream))
        std::abort();
    return bytes;
}

// Headers written by the serializer: sound, another class, another version.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    ZorRenderer::ZefHeader header;
    header.classId = kLinkId;
    header.flag = 3;
    seeds.Add("link.zef", WriteHeader(header));
    ZorRenderer::ZefHeader other = header;
    other.classId = Common::MakeClassId("ZorRenderer::Texture");
    seeds.Add("other.zef", WriteHeader(other));
    ZorRenderer::ZefHeader old = header;
    old.revision = 11;
    seeds.Add("old.zef", WriteHeader(old));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::ZefHeader header;
    header.classId = kLinkId;
    ZorRenderer::ReadZefHeader(header, &stream, 0);
    if (header.valid &&
        (size < ZorRenderer::ZefHeader::kSize || std::memcmp(data, "ZEF\x01\x01\x0C", 6) != 0 ||
         header.classId != kLinkId || stream.GetPosition() != ZorRenderer::ZefHeader::kSize))
        std::abort();
    return 0;
}
