// Fuzz target: the ".loc" reader, directly and as the game loads it at start-up (from the
// data folder into the text table and the voice registry), then every text looked up.
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Game/Localization.h"
#include "Src/Game/LocalizationFile.h"
#include "Src/Game/VoiceRegistry.h"
#include "ZorGui/StringTable.h"
#include "fuzz/LocSourceSeeds.h"
#include "tools/locbuild/LocSourceReader.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    for (const std::string& path : Fuzz::SampleLocSources())
    {
        LocBuild::LocSource source;
        LocBuild::CLocSourceReader reader(path);
        // A sample source that can't be read stops the run, so a broken sample can't quietly
        // shrink the seed set.
        if (!reader.ReadFile(source))
            std::abort();
        // The stem drops the source's extension: a sample "a.txt" is built into the seed "a.loc".
        seeds.Add(std::filesystem::path(path).stem().string() + ".loc",
                  Gnar::CLocalizationFile::Build(source.entries, source.texts));
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

// Being unsigned, the sum may wrap over a long run without undefined behaviour.
size_t g_sink = 0; // what was read goes somewhere
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::CLocalizationFile file;
    std::string error;
    // A refused parse doesn't end the run: the same bytes still go through the loading path below.
    if (file.Parse(reinterpret_cast<const char*>(data), size, error))
        g_sink += file.GetEntries().size() + file.GetTextBlockOffset();

    // Static, so one folder serves all inputs of the process, while its file is written anew for
    // each.
    static const Fuzz::CScratchFolder s_folder("loc");
    Fuzz::WriteFile(s_folder / "localization/export_en.loc",
                    std::string_view(reinterpret_cast<const char*>(data), size));
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());
    // Fresh objects for each input keep texts and voices of an earlier one out of the lookups.
    Gnar::CLocalizedTexts texts;
    ZorGui::StringTable table;
    Gnar::CVoiceRegistry voices;
    if (!Gnar::LoadLocalization("en", texts, table, &voices))
        return 0;
    for (const Gnar::CLocalizationFile::Entry& entry : file.GetEntries())
    {
        // Building a string walks the text to its terminator, so the whole text is read, not just
        // its pointer.
        if (const char* text = table.GetText(entry.key.c_str()))
            g_sink += std::string(text).size();
        const char* font = nullptr;
        float fontSize = 0.0f;
        if (const char* text = table.GetFontText(entry.key.c_str(), font, fontSize))
            g_sink += std::string(text).size() + (font ? std::string(font).size() : 0);
    }
    return 0;
}
