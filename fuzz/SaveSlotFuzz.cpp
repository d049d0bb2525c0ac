// Fuzz target of the check of a save slot: any header, script and world bytes, and a new header
// left beside them with its record standing, are checked without harm; a slot that passes names
// this user, campaign and version, a known scenario and a player's dungeon, and its sum holds;
// clearing what a stopped save left never changes what the check finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveManager.h"

#include "FuzzSupport.h"

namespace
{
constexpr uint32_t kScenarioKey = 0x5CE0A210u;
constexpr int64_t kUser = 1001;

std::string HeaderBytes(const std::string& script, const std::string& world)
{
    Gnar::SaveHeader header;
    header.m_uScenarioKey = kScenarioKey;
    header.m_uLocalDungeon = 1;
    header.m_iUserId = kUser;
    header.m_iCampaignId = 3;
    for (const char c : script + world)
        header.m_iByteSum = int32_t(uint32_t(header.m_iByteSum) + static_cast<unsigned char>(c));
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    Gnar::CSaveManager::SerializeHeader(header, &out);
    out.SwitchToReading();
    std::string bytes(size_t(out.GetSize()), '\0');
    out.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// A whole slot, and the same slot with a new header beside it and its record standing.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string script = "script state";
    const std::string world(64, '\x07');
    seeds.Add("slot", Fuzz::CPieces::Join({HeaderBytes(script, world), script, world}));
    seeds.Add("slot-with-new-header",
              Fuzz::CPieces::Join({HeaderBytes(script, world), script, world, HeaderBytes(script, world)}));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

struct SSlot
{
    SSlot() : folder("saveslot")
    {
        saves.SetSaveFolder(folder.Path().string());
        saves.SetUserIdSource([] { return kUser; });
        saves.GetGameLinks().m_fnFindScenario = [this](uint32_t key) -> const Gnar::CDataSheet_Scenario*
        { return key == kScenarioKey ? &scenario : nullptr; };
    }
    Fuzz::CScratchFolder folder;
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CSaveManager saves;
};

SSlot& Slot()
{
    static SSlot s_slot;
    return s_slot;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SSlot& slot = Slot();
    Gnar::CCampaignInfo campaign;
    campaign.m_iCreationTime = 3;
    const Gnar::CSaveManager::SlotNames names =
        Gnar::CSaveManager::BuildSlotNames(slot.folder.Path().string(), campaign);
    const std::vector<std::string> files = {names.m_sHeader, names.m_sScript, names.m_sWorld};
    Fuzz::CPieces pieces(data, size);
    std::string_view piece;
    for (const std::string& file : files)
        Fuzz::WriteFile(file, pieces.Next(piece) ? piece : std::string_view());
    const bool newHeader = pieces.Next(piece);
    if (newHeader)
    {
        Fuzz::WriteFile(names.m_sHeader + Common::kFreshFileSuffix, piece);
        Fuzz::WriteFile(names.m_sRecord, "whole");
    }
    Gnar::CSaveManager::SlotNames current;
    const bool passed = slot.saves.Check(&campaign, &current);
    if (passed)
    {
        Gnar::SaveHeader header;
        int32_t sum = 0;
        if (!Gnar::CSaveManager::ReadHeader(current.m_sHeader, header) || header.m_iUserId != kUser ||
            header.m_iCampaignId != 3 || header.m_iVersion != Gnar::SaveHeader::kVersion ||
            header.m_uScenarioKey != kScenarioKey || header.m_uLocalDungeon < 1 ||
            header.m_uLocalDungeon > 4 || !Gnar::CSaveManager::AddFileBytes(current.m_sScript, sum) ||
            !Gnar::CSaveManager::AddFileBytes(current.m_sWorld, sum) || sum != header.m_iByteSum)
            std::abort(); // a slot passed that does not hold
    }
    slot.saves.RecoverSlots();
    if (slot.saves.Check(&campaign, &current) != passed)
        std::abort(); // clearing the leftovers changed the slot
    return 0;
}
