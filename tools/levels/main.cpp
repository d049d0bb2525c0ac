// vorlund_levels: builds one binary file of the sample levels.
//   vorlund_levels ground <map.cells> <output> textured|plain [<list.zones>]
//   vorlund_levels path <list.path.txt> <output>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/levels/SampleLevelBuilder.h"

namespace
{
// Binary mode keeps the bytes as they are on disk, without line-end translation. text changes only
// when the file opens; an empty file gives an empty text and still counts as read.
bool ReadText(const char* fileName, std::string& text)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

int Fail(const std::string& source, const std::string& reason)
{
    std::cerr << source << ": " << reason << "\n";
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program name, so the ground command makes five without a zone list and six
    // with one.
    const bool ground = command == "ground" && (argc == 5 || argc == 6);
    if (!ground && !(command == "path" && argc == 4))
    {
        std::cerr << "usage: vorlund_levels ground <map.cells> <output> textured|plain [<list.zones>]\n"
                     "       vorlund_levels path <list> <output>\n";
        return 2;
    }
    std::string text;
    if (!ReadText(argv[2], text))
        return Fail(argv[2], "cannot be read");
    std::string error;
    bool written = false;
    if (ground)
    {
        // A fourth argument other than exactly "textured" gives the plain ground.
        auto built = LevelTool::BuildGround(text, std::string(argv[4]) == "textured", error);
        if (!built)
            return Fail(argv[2], error);
        std::string zones;
        if (argc == 6 && !ReadText(argv[5], zones))
            return Fail(argv[5], "cannot be read");
        // The zones go into the built ground's own grid, so this has to run before WriteGroundFile
        // saves the payload.
        if (argc == 6 && !LevelTool::ReadZoneList(zones, *built->GetGrid(), error))
            return Fail(argv[5], error);
        written = LevelTool::WriteGroundFile(argv[3], *built);
    }
    else
    {
        Gnar::RoomPathData path;
        if (!LevelTool::ReadPathList(text, path, error))
            return Fail(argv[2], error);
        written = LevelTool::WritePathFile(argv[3], path);
    }
    if (!written)
    {
        // A failed write can leave a partial file; it is removed so that a later build step cannot
        // take it for a finished one.
        std::remove(argv[3]);
        return Fail(argv[3], "cannot be written");
    }
    return 0;
}
