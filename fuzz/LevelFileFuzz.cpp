// Fuzz target: a level file read from arbitrary bytes: its tileset and its nodes under a
// group, for each clan choice.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Common/System/FileSystem/DataFiles.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeGroup.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// A small level of a group, an interest point and a door, and every sample level, room, trap,
// prop and light file of the data folder.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("small.xml", std::string_view(R"(<Level><Tileset/><Children>
<Node Type="1" Name="group"><Position X="100" Y="0" Z="12.7"/><Children>
<Node Type="2" Name="point"><Orientation X="0" Y="0" Z="0.7071" W="0.7071"/></Node>
<Node Type="6" Name="door" Visible="true"/></Children></Node></Children></Level>)"));
    const std::filesystem::path data = std::filesystem::path(Fuzz::SourceFolder()) / "data";
    for (const char* folder : {"levels", "rooms", "traps", "props", "lights", "worldmap"})
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(data / folder, error))
            if (entry.path().extension() == ".xml")
                seeds.Add(std::string(folder) + "_" + entry.path().filename().string(),
                          Fuzz::ReadFile(entry.path().string()));
    }
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    Common::ParseXmlText(document, std::string_view(reinterpret_cast<const char*>(data), size));
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return 0;
    Gnar::CLevel level;
    Gnar::CLevel::SetCurrent(&level);
    level.ReadTileset(*root);
    for (int32_t clan = -1; clan <= 1; ++clan)
    {
        Gnar::CLevelNodeGroup group("fuzz.xml", 32);
        Gnar::CLevel::LoadLevelNodes(&group, *root, Gnar::NodeTransform{}, -1, clan);
    }
    Gnar::CLevel::SetCurrent(nullptr);
    return 0;
}
