// The sample data's models, animations and effects as the build makes them: every one that a
// tileset or a sheet names has its engine file or pack in the built data folder, so no render
// object of the sample data waits for a file that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "Support/TempFolder.h"

namespace fs = std::filesystem;

namespace
{
// The file the build makes for a named path: models and effects become engine files
// ("models/props/crate.mdl", "models/game/GameModels" and "fx/loot.fx" read ".zef"), packs
// keep their names.
std::string BuiltFile(const std::string& named)
{
    if (named.rfind("anims/", 0) == 0)
        return named;
    const size_t slash = named.rfind('/');
    const size_t dot = named.rfind('.');
    const std::string stem = dot != std::string::npos && dot > slash ? named.substr(0, dot) : named;
    return stem + ".zef";
}

// Every model, animation and effect path named in the sources: a tile's or an animation's
// path in the XML files, a quoted file name in the sheets (trail textures are textures).
std::set<std::string> NamedFiles()
{
    const std::regex named(
        R"([">]((?:3d/)?models/[A-Za-z0-9_/]+(?:\.mdl)?|anims/[A-Za-z0-9_.]+|fx/[A-Za-z0-9_]+\.fx)[<"])");
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(VORLUND_SOURCE_DIR "/data"))
    {
        const std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".sheets")
            continue;
        const std::string text = TestSupport::ReadFile(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator();
             ++it)
            files.insert((*it)[1].str());
    }
    return files;
}
} // namespace

TEST(SampleModelsTest, EveryModelAnimationAndEffectTheDataNamesIsBuilt)
{
    const std::set<std::string> named = NamedFiles();
    // The sources name them under each of their kinds.
    for (const char* known : {"models/props/crate.mdl", "models/units/imp.mdl", "models/game/GameModels",
                              "3d/models/worldmap", "anims/torch_burn.anm", "anims/imp", "fx/loot.fx"})
        EXPECT_EQ(named.count(known), 1u) << known;
    for (const std::string& file : named)
        EXPECT_TRUE(fs::is_regular_file(VORLUND_BINARY_DIR "/data/" + BuiltFile(file))) << file;
}
