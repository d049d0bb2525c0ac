// The sample levels' ground and path files.
#include "tools/levels/SampleLevelBuilder.h"

#include <sstream>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Navigation/NavMap.h"
#include "tests/Support/AsciiCellMap.h"

namespace LevelTool
{
namespace
{
bool IsSampleSide(int32_t cells)
{
    return cells == 32 || cells == 64;
}

template <typename T> bool WriteRoot(const char* fileName, T& root)
{
    ZorRenderer::IOSTreamDiskNoPackage out;
    if (!out.OpenWrite(fileName))
        return false;
    ZorRenderer::SerializationManager manager;
    const bool written = manager.SerializeRoot(root, &out);
    return out.Close() && written;
}

bool ReadPoint(std::istringstream& words, Common::LocalVector3& point)
{
    return static_cast<bool>(words >> point.x >> point.y >> point.z);
}
} // namespace

std::unique_ptr<Gnar::Gfx::CGround> BuildGround(const std::string& cellMap, bool textured, std::string& error)
{
    TestSupport::SAsciiCellMap map;
    if (!TestSupport::ReadAsciiCellMap(cellMap, map, &error))
        return nullptr;
    if (!IsSampleSide(map.m_iWidth) || !IsSampleSide(map.m_iHeight))
    {
        error = "a sample ground is 32 or 64 cells a side, not " + std::to_string(map.m_iWidth) + " x " +
                std::to_string(map.m_iHeight);
        return nullptr;
    }
    std::unique_ptr<Gnar::Gfx::CGround> ground;
    if (textured)
    {
        auto texturedGround = std::make_unique<Gnar::Gfx::CTexturedGround>();
        texturedGround->SetBuiltInSets();
        ground = std::move(texturedGround);
    }
    else
        ground = std::make_unique<Gnar::Gfx::CNoGround>();
    const uint32_t side = Gnar::Gfx::CGround::kCellSize;
    ground->Build(uint32_t(map.m_iWidth) * side, uint32_t(map.m_iHeight) * side, 0);
    Gnar::CNavMap& grid = *ground->GetGrid();
    for (int32_t i = 0; i < grid.GetCellCount(); ++i)
    {
        grid.GetCells()[i].m_uFlags = map.m_cells[size_t(i)].m_uFlags;
        grid.GetCells()[i].m_uTileType = map.m_cells[size_t(i)].m_uTileType;
    }
    return ground;
}

bool ReadPathList(const std::string& text, Gnar::RoomPathData& path, std::string& error)
{
    path.Clear();
    std::istringstream lines(text);
    int line = 0;
    for (std::string content; std::getline(lines, content);)
    {
        ++line;
        std::istringstream words(content);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        Common::LocalVector3 from;
        Common::LocalVector3 to;
        bool read = false;
        if (word == "point")
        {
            read = ReadPoint(words, from);
            if (read)
                path.m_points.Add(from);
        }
        else if (word == "segment")
        {
            read = ReadPoint(words, from) && ReadPoint(words, to);
            if (read && path.m_segments.Find(from))
            {
                error = "line " + std::to_string(line) + ": a second segment from the same point";
                return false;
            }
            if (read)
                path.m_segments.Set(from, to);
        }
        std::string rest;
        if (!read || (words >> rest))
        {
            error = "line " + std::to_string(line) + ": expected \"point X Y Z\" or \"segment X Y Z X Y Z\"";
            return false;
        }
    }
    return true;
}

bool WriteGroundFile(const char* fileName, Gnar::Gfx::CGround& ground)
{
    return WriteRoot(fileName, ground);
}

bool WritePathFile(const char* fileName, Gnar::RoomPathData& path)
{
    return WriteRoot(fileName, path);
}
} // namespace LevelTool
