// Fuzz target: the readable ".loc" source of tools/locbuild, then the file it builds read
// back by the game's reader.
#include "Src/Game/LocalizationFile.h"
#include "fuzz/LocSourceSeeds.h"
#include "tools/locbuild/LocSourceReader.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    for (const std::string& path : Fuzz::SampleLocSources())
        seeds.Add(std::filesystem::path(path).filename().string(), Fuzz::ReadFile(path));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LocBuild::LocSource source;
    LocBuild::CLocSourceReader reader("fuzz.txt");
    if (!reader.Read(std::string(reinterpret_cast<const char*>(data), size), source))
        return 0;
    const std::string bytes = Gnar::CLocalizationFile::Build(source.entries, source.texts);
    Gnar::CLocalizationFile file;
    std::string error;
    // What the builder writes from an accepted source, the game reads whole.
    if (!file.Parse(bytes.data(), bytes.size(), error) || file.GetEntries().size() != source.entries.size())
        __builtin_trap();
    return 0;
}
