// vorlund_dds: builds DDS textures from binary PPM images (2D or the six faces of a cube, with
// mips, plain or tiled, A8R8G8B8, DXT1 or DXT5) and describes DDS files.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "tools/dds/DDSWriter.h"
#include "tools/dds/PpmImage.h"

namespace
{
// Turns a command line into work for the DDS library. A build parses its arguments, reads and
// encodes each image into the levels of one face, and hands all faces with one description to the
// writer; the finished bytes go to disk in a single write. A dump loads a file whole and prints
// its description. The exit code is 0 on success, 1 when reading, building or writing fails, and 2
// with the usage text when the command line does not fit.
const char kUsage[] =
    "usage:\n"
    "  vorlund_dds build [--format argb|dxt1|dxt5] [--mips n] [--tiled] [--private] [--cube]\n"
    "                    <file.dds> <image.ppm>...   one image, or six faces +X -X +Y -Y +Z -Z\n"
    "  vorlund_dds dump <file.dds>                   the header and the levels of the file\n";

bool ReadAll(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

struct BuildArguments
{
    DDSTool::Format format = DDSTool::Format::DXT1;
    uint32_t mips = 0;
    bool tiled = false;
    bool privateFormat = false;
    bool cube = false;
    std::string output;
    std::vector<std::string> images;
};

bool ParseBuild(int argc, char** argv, BuildArguments& arguments)
{
    // Starts behind the program name and the command. The first argument that matches no option is
    // the output and the later ones are images, so their order on the command line is the face
    // order of a cube.
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--format" && i + 1 < argc)
        {
            if (!DDSTool::ParseFormat(argv[++i], arguments.format))
                return false;
        }
        else if (argument == "--mips" && i + 1 < argc)
            arguments.mips = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--tiled")
            arguments.tiled = true;
        else if (argument == "--private")
            arguments.privateFormat = true;
        else if (argument == "--cube")
            arguments.cube = true;
        else if (arguments.output.empty())
            arguments.output = argument;
        else
            arguments.images.push_back(argument);
    }
    // The image count must match exactly: --cube with five images fails here and leads to the
    // usage text.
    return !arguments.output.empty() && arguments.images.size() == (arguments.cube ? 6u : 1u);
}

int Build(const BuildArguments& arguments)
{
    DDSTool::FileDesc desc;
    // Indexed by face, then by level, then by byte; a plain texture is a single face.
    std::vector<std::vector<std::vector<uint8_t>>> faces;
    for (const std::string& path : arguments.images)
    {
        std::vector<uint8_t> bytes;
        DDSTool::Image image;
        std::string error;
        if (!ReadAll(path, bytes) || !DDSTool::ReadPpm(bytes, image, error))
        {
            // ReadAll sets no message, so an empty error means the file itself could not be read.
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.empty() ? "cannot read" : error.c_str());
            return 1;
        }
        // The first image has nothing to be compared with; each later one is checked against the
        // size the one before it left in desc.
        if (!faces.empty() && (image.width != desc.width || image.height != desc.height))
        {
            std::fprintf(stderr, "%s: the faces of a cube share one size\n", path.c_str());
            return 1;
        }
        desc.width = image.width;
        desc.height = image.height;
        faces.push_back(DDSTool::EncodeLevels(image, arguments.format, arguments.mips));
    }
    // ParseBuild lets no empty image list through, so front() exists. All faces have one size and
    // one mips argument, so the first face's level count stands for the others.
    desc.mipCount = uint32_t(faces.front().size());
    desc.fourCC = DDSTool::FourCCOf(arguments.format);
    desc.tiled = arguments.tiled;
    desc.privateFormat = arguments.privateFormat;
    // Bits 10 to 15 set, one for each of the six faces.
    desc.cubeFaces = arguments.cube ? 0xFC00 : 0;
    std::vector<uint8_t> file;
    std::string error;
    if (!DDSTool::WriteFile(desc, faces, file, error))
    {
        std::fprintf(stderr, "%s: %s\n", arguments.output.c_str(), error.c_str());
        return 1;
    }
    ZorRenderer::IOSTreamDiskNoPackage output;
    // The disk stream replaces the target only once everything was written.
    if (!output.OpenWrite(arguments.output.c_str()) ||
        !output.WriteExact(file.data(), uint32_t(file.size())) || !output.Close())
    {
        // Reached from a failed open, write or close alike.
        output.Abandon();
        std::fprintf(stderr, "cannot write %s\n", arguments.output.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadAll(path, bytes))
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::fputs(DDSTool::Describe(bytes).c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    // A dump or build with the wrong arguments ends in the usage text, just as an unknown command
    // does.
    BuildArguments arguments;
    if (command == "build" && ParseBuild(argc, argv, arguments))
        return Build(arguments);
    std::fputs(kUsage, stderr);
    return 2;
}
