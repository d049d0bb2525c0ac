// Fuzz target of the engine file tool's readers: the input read as a link source (which must
// write and read back as the same file, and print as the same source) and as a link engine file (which, when
// the reader takes it, must write and read back as the same file).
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

// The sample model's source and its engine file.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string text = Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/3d/models/pick_marker.zeflink");
    seeds.Add("pick_marker.zeflink", text);
    ZefTool::LinkSource source;
    std::string error;
    std::vector<uint8_t> file;
    if (ZefTool::ParseLinkSource(text, source, error) && ZefTool::WriteLinkSource(source, file))
        seeds.Add("pick_marker.zef", file);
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
        CheckRoundTrip(source);
        ZefTool::LinkSource again;
        Check(ZefTool::ParseLinkSource(ZefTool::FormatLinkSource(source), again, error) && again == source);
    }
    ZefTool::LinkSource read;
    if (ZefTool::ReadLinkSource(std::vector<uint8_t>(data, data + size), read, error))
        CheckRoundTrip(read);
    return 0;
}
