// Fuzz target: a level file read from arbitrary bytes: its tileset and its nodes under a
// group, for each clan choice.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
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
