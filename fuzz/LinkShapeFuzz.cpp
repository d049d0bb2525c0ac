// Fuzz target of the shape reader of link engine files (the world map's surface): any bytes
// give triangles or a clean refusal without any; a file read has no more triangles than a
// shape takes, and reading it again gives the same triangles bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "ZorRenderer/LinkShape.h"
#include "fuzz/FuzzSupport.h"
#include "tools/zef/LinkSource.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The sample models as the engine file tool builds them: the world map's boxes, a prop's box
// and a marker without nodes.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    for (const char* name : {"3d/models/worldmap", "models/props/crate", "3d/models/pick_marker"})
    {
        const std::string text = Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/" + name + ".zeflink");
        ZefTool::LinkSource source;
        std::string error;
        std::vector<uint8_t> file;
        if (ZefTool::ParseLinkSource(text, source, error) && ZefTool::WriteLinkSource(source, file))
            seeds.Add(std::string(name).substr(std::string(name).rfind('/') + 1) + ".zef", file);
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

bool Read(std::vector<uint8_t> bytes, ZorRenderer::LinkShape& shape)
{
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    std::string error;
    const bool read = shape.Read(&stream, 0.013f, error);
    Check(read == error.empty());
    return read;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::LinkShape shape;
    if (!Read(bytes, shape))
    {
        Check(shape.GetTriangles().empty());
        return 0;
    }
    Check(shape.GetTriangles().size() <= ZorRenderer::LinkShape::kMaxTriangles);
    ZorRenderer::LinkShape again;
    Check(Read(bytes, again));
    Check(again.GetTriangles().size() == shape.GetTriangles().size());
    const size_t length = shape.GetTriangles().size() * sizeof(ZorRenderer::LinkShape::Triangle);
    Check(length == 0 || std::memcmp(again.GetTriangles().data(), shape.GetTriangles().data(), length) == 0);
    return 0;
}
