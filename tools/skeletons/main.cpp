// vorlund_skeletons: builds a skeleton pack from its readable source, or lists a pack.
//   vorlund_skeletons build <source> <pack>
//   vorlund_skeletons dump <pack>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Skeleton/PackContainer.h"
#include "tools/skeletons/SkeletonSource.h"

namespace
{
// Builds a skeleton pack file from a source, or loads a pack file and prints its listing. Build
// makes the whole pack in memory and opens the output only once BuildPack and Write have both
// succeeded, so a faulty source leaves an existing pack file as it was. Commands exit with 0 or 1,
// and a wrong command line with 2.
int Build(const char* source, const char* output)
{
    Skeleton::PackContainer pack;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!SkeletonTool::BuildPack(source, pack, error) || !pack.Write(bytes, error))
    {
        std::fprintf(stderr, "vorlund_skeletons: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "vorlund_skeletons: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

int Dump(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // file that did not open; an empty file goes on to Load.
    if (!in && !in.eof())
    {
        std::fprintf(stderr, "vorlund_skeletons: cannot read %s\n", path);
        return 1;
    }
    Skeleton::MemoryStreamReader reader(bytes.data(), bytes.size());
    Skeleton::PackContainer pack;
    std::string error;
    if (!pack.Load(reader, error))
    {
        std::fprintf(stderr, "vorlund_skeletons: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::fputs(SkeletonTool::DumpPack(pack).c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return Build(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argv[2]);
    std::fprintf(stderr, "usage: vorlund_skeletons build <source> <pack> | dump <pack>\n");
    return 2;
}
