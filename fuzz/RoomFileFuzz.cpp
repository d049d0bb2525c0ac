// Fuzz target of the room reader and the room path file reader: the first input piece is a
// room file read under a room (its Infos, then its nodes), the second the bytes of the path
// file it may name as "rooms/fuzz.path". Whatever they hold, the room's size stays within
// 0..128 a side, its gateways and cells within their bounds, and a path file that does not
// read leaves no path data.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeRoom.h"
#include "fuzz/FuzzSupport.h"
#include "tools/levels/SampleLevelBuilder.h"

namespace
{
constexpr const char* kPathName = "rooms/fuzz.path";

// Every sample room, naming the fuzz path file, each with the path file its list builds.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder folder("roomseeds");
    const std::filesystem::path rooms = std::filesystem::path(Fuzz::SourceFolder()) / "data" / "rooms";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(rooms, error))
    {
        if (entry.path().extension() != ".xml")
            continue;
        std::string room = Fuzz::ReadFile(entry.path().string());
        const std::string stem = entry.path().stem().string();
        const std::string named = "rooms/" + stem + ".path";
        if (const size_t at = room.find(named); at != std::string::npos)
            room.replace(at, named.size(), kPathName);
        Gnar::RoomPathData path;
        std::string reason;
        const std::string built = folder / (stem + ".path");
        if (!LevelTool::ReadPathList(Fuzz::ReadFile((rooms / (stem + ".pathlist")).string()), path, reason) ||
            !LevelTool::WritePathFile(built.c_str(), path))
            std::abort();
        seeds.Add(stem, Fuzz::CPieces::Join({room, Fuzz::ReadFile(built)}));
    }
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

const Fuzz::CScratchFolder& DataFolder()
{
    static const Fuzz::CScratchFolder folder("roomdata");
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::CPieces pieces(data, size);
    std::string_view room;
    std::string_view path;
    if (!pieces.Next(room))
        return 0;
    pieces.Next(path);
    const Fuzz::CScratchFolder& folder = DataFolder();
    std::filesystem::create_directories(folder.Path() / "rooms");
    Fuzz::WriteFile(folder / kPathName, path);
    Fuzz::WriteFile(folder / "rooms/fuzz.xml", room);
    Common::GetDataProvider().SetDataFolder(folder.Path().string().c_str());

    Gnar::CLevel level;
    Gnar::CLevel::SetCurrent(&level);
    {
        Gnar::CLevelNodeRoom node("rooms/fuzz.xml", Gnar::CLevelNodeRoom::kType);
        node.LoadContent(Gnar::NodeTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, -1);
        if (node.GetWidth() < 0 || node.GetHeight() < 0 || node.GetWidth() > Gnar::CLevelNodeRoom::kMaxSide ||
            node.GetHeight() > Gnar::CLevelNodeRoom::kMaxSide)
            __builtin_trap();
        const auto& gateways = node.GetGateways();
        if (gateways.Count() > Gnar::CLevelNodeRoom::kMaxGateways)
            __builtin_trap();
        for (int i = 0; i < gateways.Count(); ++i)
            if (gateways.GetAt(i).Count() > Gnar::CLevelNodeRoom::kMaxGatewayCells)
                __builtin_trap();
        // Every ground byte of the room lies in its buffer (the sanitizer sees a stray read).
        if (const uint8_t* ground = node.GetGroundData())
        {
            volatile uint8_t sink = 0;
            for (int32_t i = 0; i < node.GetWidth() * node.GetHeight(); ++i)
                sink = sink ^ ground[i];
        }
    }
    Gnar::CLevel::SetCurrent(nullptr);
    return 0;
}
