// vorlund_fx: "build <data folder> <source.fx>..." writes each source's compiled effects into
// the data folder's "3d/shaders": one without defines and one per define set its "// Defines:"
// line lists (sets between blanks, items "NAME=VALUE" between ';'), each also with the
// device's "_NoHardwareShadow_=1", named as the loaders resolve the shader's path and define
// text. "dump <file.fxo>" prints a compiled effect.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"

namespace
{
using namespace Platform::Gpu;

// Compiles effect sources ahead of use and prints compiled ones. Build reads a source whole, gets
// its define sets from DefineSets and, for each set with and without the shadow define, parses the
// source, resolves the output path and writes the binary, in that order. One list of defines feeds
// both the parser and, through DefineText, the path, so a file's name and content cannot drift
// apart. The first failure ends the run, and files written before it stay.
bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The define sets of a source's "// Defines:" line, the empty set first.
std::vector<std::vector<EffectDefine>> DefineSets(const std::string& text)
{
    // Starts with one empty set, so a source without a marker line still gets its plain variant.
    std::vector<std::vector<EffectDefine>> sets(1);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::string marker = "// Defines:";
        // The marker must start the line. Several such lines add up.
        if (line.rfind(marker, 0) != 0)
            continue;
        std::istringstream words(line.substr(marker.size()));
        std::string word;
        while (words >> word)
        {
            // For "// Defines: A=1;B=2 C=1" the result is the empty set, then A=1 with B=2, then
            // C=1.
            std::vector<EffectDefine> set;
            std::istringstream items(word);
            std::string item;
            while (std::getline(items, item, ';'))
            {
                // The first '=' splits the item, so a value may hold another one; an item without
                // any is left out.
                const size_t equals = item.find('=');
                if (equals != std::string::npos)
                    set.push_back({item.substr(0, equals), item.substr(equals + 1)});
            }
            // A word that yields no define is skipped, since it would only repeat the empty set.
            if (!set.empty())
                sets.push_back(set);
        }
    }
    return sets;
}

// What the loader resolves a shader's compiled effect by: "/DNAME=VALUE" joined by blanks.
std::string DefineText(const std::vector<EffectDefine>& defines)
{
    // A=1 and B=2 become "/DA=1 /DB=2", and no defines an empty text. The order is kept, so the
    // same defines in another order make another text.
    std::string text;
    for (const EffectDefine& define : defines)
        text += (text.empty() ? "/D" : " /D") + define.name + "=" + define.value;
    return text;
}

bool Build(const std::string& dataFolder, const std::string& source)
{
    std::string text;
    if (!ReadWhole(source, text))
    {
        std::fprintf(stderr, "cannot read %s\n", source.c_str());
        return false;
    }
    const size_t slash = source.find_last_of('/');
    // Only the file name is kept: "src/fx/Water.fx" becomes "3d/shaders/Water.fx". Without a slash
    // the whole source is the name.
    const std::string logical = "3d/shaders/" + source.substr(slash == std::string::npos ? 0 : slash + 1);
    Common::DataProviderLocal provider;
    provider.Init();
    provider.SetDataFolder(dataFolder.c_str());
    // Two variants for each set: a source that lists two sets gives 3 x 2 = 6 effects.
    for (const std::vector<EffectDefine>& own : DefineSets(text))
        for (const bool shadow : {false, true})
        {
            std::vector<EffectDefine> defines;
            if (shadow)
                defines.push_back({"_NoHardwareShadow_", "1"});
            // The shadow define stays in front of the set's own. The order goes into the text the
            // path is resolved with, so swapping them would change that text.
            defines.insert(defines.end(), own.begin(), own.end());
            EffectDesc desc;
            std::string messages;
            // Parsed anew for each variant, as the defines differ, and before the path is opened,
            // so a source that does not parse leaves that variant's existing file alone.
            if (!EffectSource::Parse(text.data(), text.size(), defines, desc, messages))
            {
                std::fprintf(stderr, "%s: %s", source.c_str(), messages.c_str());
                return false;
            }
            std::string path;
            if (!provider.ResolvePath(path, ".fxo", DefineText(defines).c_str(), logical.c_str()))
                return false;
            const std::vector<uint8_t> bytes = EffectBinary::Write(desc);
            std::error_code error;
            // The error code is not looked at: if the folder cannot be made, the file does not
            // open and the test after the write reports it.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out)
            {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return false;
            }
        }
    return true;
}

int Dump(const std::string& file)
{
    std::string bytes;
    EffectDesc desc;
    std::string messages;
    // The reader runs only on a file that was loaded.
    if (!ReadWhole(file, bytes) ||
        !EffectBinary::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), desc, messages))
    {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), messages.c_str());
        return 1;
    }
    for (const EffectParameterDesc& parameter : desc.parameters)
        std::printf("parameter %s : %s (%u x %u, %u bytes, %u elements)\n", parameter.name.c_str(),
                    parameter.semantic.c_str(), parameter.rows, parameter.columns, parameter.bytes,
                    parameter.elements);
    for (const EffectTechniqueDesc& technique : desc.techniques)
    {
        std::printf("technique %s\n", technique.name.c_str());
        for (const EffectPassDesc& pass : technique.passes)
            std::printf("  pass %s\n", pass.name.c_str());
        for (const std::string& used : technique.usedParameters)
            std::printf("  uses %s\n", used.c_str());
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // A dump takes exactly one file; any other count falls through to the usage text.
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "build" && argc >= 3)
    {
        // Sources follow the data folder, from argument 3 on. With none given the loop does
        // nothing and the run succeeds.
        for (int i = 3; i < argc; ++i)
            if (!Build(argv[2], argv[i]))
                return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: vorlund_fx build <data folder> <source.fx>... | dump <file.fxo>\n");
    return 2;
}
