// vorlund_zef: builds link engine files from readable sources and dumps them back to text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "tools/zef/LinkSource.h"

namespace
{
const char kUsage[] = "usage:\n"
                      "  vorlund_zef build <source> <file.zef>   writes the link engine file of the source\n"
                      "  vorlund_zef dump <file.zef>             the link engine file as its source\n";

// Binary mode keeps every byte as stored, since Dump passes link engine files through here as well
// as Build its text. An empty file succeeds with empty bytes.
bool ReadAll(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Parses the whole source before the output is opened, so a source error leaves an existing target
// untouched. The result is the process exit code.
int Build(const std::string& sourcePath, const std::string& outputPath)
{
    std::string text;
    if (!ReadAll(sourcePath, text))
    {
        std::fprintf(stderr, "cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    ZefTool::LinkSource source;
    std::string error;
    if (!ZefTool::ParseLinkSource(text, source, error))
    {
        std::fprintf(stderr, "%s: %s\n", sourcePath.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> file;
    // The && chain below stops at the first failure. An empty file skips WriteExact, which avoids
    // passing its data pointer, but is still opened and closed.
    ZorRenderer::IOSTreamDiskNoPackage output;
    // The disk stream replaces the target only once everything was written.
    const bool written = ZefTool::WriteLinkSource(source, file) && output.OpenWrite(outputPath.c_str()) &&
                         (file.empty() || output.WriteExact(file.data(), uint32_t(file.size()))) &&
                         output.Close();
    if (!written)
    {
        // Also reached when WriteLinkSource fails before OpenWrite has run, so Abandon must accept
        // a stream that was never opened.
        output.Abandon();
        std::fprintf(stderr, "cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& path)
{
    std::string bytes;
    if (!ReadAll(path, bytes))
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    ZefTool::LinkSource source;
    std::string error;
    // Each char converts to uint8_t modulo 256, so a signed -1 arrives as 255.
    if (!ZefTool::ReadLinkSource(std::vector<uint8_t>(bytes.begin(), bytes.end()), source, error))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // Only the dump goes to stdout; errors use stderr, so redirected output holds nothing but
    // source text.
    std::fputs(ZefTool::FormatLinkSource(source).c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1]);
    // Any other word or argument count ends here with 2, distinct from the 1 of a failed build or
    // dump.
    std::fputs(kUsage, stderr);
    return 2;
}
