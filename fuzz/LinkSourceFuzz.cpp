// Fuzz target of the engine file tool's readers: the input read as a link source (which must
// print as the same source and, without drawn nodes, write and read back as the same file) and as a link
// engine file (which, when the reader takes it, must write and read back as the same file).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/zef/LinkSource.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Sample models' sources and their engine files: a marker, a prop drawn as a box, and an
// effect drawn as a particle layout.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    for (const char* name : {"3d/models/pick_marker", "models/props/crate", "fx/torch_flame"})
    {
        const std::string text = Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/" + name + ".zeflink");
        const std::string stem = std::string(name).substr(std::string(name).rfind('/') + 1);
        seeds.Add(stem + ".zeflink", text);
        ZefTool::LinkSource source;
        std::string error;
        std::vector<uint8_t> file;
        if (ZefTool::ParseLinkSource(text, source, error) && ZefTool::WriteLinkSource(source, file))
            seeds.Add(stem + ".zef", file);
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// The file of the source reads back as a source that writes the same file (raw bytes that
// form a META block may read back as its entries).
void CheckRoundTrip(const ZefTool::LinkSource& source)
{
    std::vector<uint8_t> file;
    Check(ZefTool::WriteLinkSource(source, file));
    ZefTool::LinkSource read;
    std::string error;
    Check(ZefTool::ReadLinkSource(file, read, error));
    std::vector<uint8_t> again;
    Check(ZefTool::WriteLinkSource(read, again));
    Check(again == file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZefTool::LinkSource source;
    std::string error;
    if (ZefTool::ParseLinkSource(text, source, error))
    {
        // Drawn nodes need a device to be written and the tool reads none back: their sources
        // are checked as text (the tests write and load them).
        const bool drawn =
            std::any_of(source.nodes.begin(), source.nodes.end(),
                        [](const ZefTool::SourceNode& node) { return node.HasDrawGeometry(); });
        if (!drawn)
            CheckRoundTrip(source);
        ZefTool::LinkSource again;
        Check(ZefTool::ParseLinkSource(ZefTool::FormatLinkSource(source), again, error) && again == source);
    }
    ZefTool::LinkSource read;
    if (ZefTool::ReadLinkSource(std::vector<uint8_t>(data, data + size), read, error))
        CheckRoundTrip(read);
    return 0;
}
