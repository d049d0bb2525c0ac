// CSaveManager: slot names, the byte sum and the check of a slot, and the loading flag.
#include "Src/SaveManager/SaveManager.h"

#include <cstdio>
#include <vector>

#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Config/Config.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/Profile.h"
#include "Src/SteamAPI/SteamAPI.h"

namespace Gnar
{
namespace
{
CSaveManager* s_pInstance = nullptr;

constexpr size_t kNameSize = 1024;

std::string FormatName(const char* format, const std::string& folder, int32_t slot, const char* extension)
{
    char name[kNameSize] = {};
    if (extension)
        std::snprintf(name, sizeof(name), format, folder.c_str(), slot, extension);
    else
        std::snprintf(name, sizeof(name), format, folder.c_str(), slot);
    Common::ConvertPathSlashes(name);
    return name;
}
} // namespace

CSaveManager::CSaveManager()
{
    s_pInstance = this;
}

CSaveManager::~CSaveManager()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CSaveManager* CSaveManager::GetInstance()
{
    return s_pInstance;
}

bool CSaveManager::IsLoadingNow()
{
    return s_pInstance && s_pInstance->IsLoading();
}

int64_t CSaveManager::GetCampaignId(const CCampaignInfo& campaign)
{
    return campaign.m_iCreationTime;
}

CSaveManager::SlotNames CSaveManager::BuildSlotNames(const std::string& saveFolder,
                                                     const CCampaignInfo& campaign)
{
    const int32_t slot = static_cast<int32_t>(static_cast<uint64_t>(GetCampaignId(campaign)) & 0xFFFFFFFFu);
    SlotNames names;
    names.m_sWorld = FormatName("%s\\SaveGame%d%s", saveFolder, slot, ".vsg");
    names.m_sScript = FormatName("%s\\SaveGame%d%s", saveFolder, slot, ".vsl");
    names.m_sHeader = FormatName("%s\\SaveGame%d.vsc", saveFolder, slot, nullptr);
    return names;
}

bool CSaveManager::AddFileBytes(const std::string& path, int32_t& sum)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint32_t total = static_cast<uint32_t>(sum);
    std::vector<unsigned char> buffer(64 * 1024);
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        for (size_t i = 0; i < read; ++i)
            total += buffer[i];
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    sum = static_cast<int32_t>(total);
    return !failed;
}

bool CSaveManager::ReadHeader(const std::string& path, SaveHeader& header)
{
    ZorRenderer::IOSTreamDiskNoPackage stream;
    if (!stream.OpenRead(path.c_str()))
        return false;
    ZorRenderer::SerializationManager manager;
    SaveHeader read;
    const bool ok = manager.SerializeRoot(read, &stream);
    stream.Close();
    if (!ok)
        return false;
    header = read;
    return true;
}

std::string CSaveManager::GetSaveFolder() const
{
    return m_sSaveFolder.empty() ? std::string(CConfig::GetInstance().m_szSaveFolder) : m_sSaveFolder;
}

int64_t CSaveManager::GetUserId() const
{
    if (m_fnUserId)
        return m_fnUserId();
    return static_cast<int64_t>(CSteamAPI::GetInstance().GetClient().GetUserId());
}

bool CSaveManager::Check(const CCampaignInfo* campaign, SlotNames* names) const
{
    if (!campaign || !names)
        return false;
    *names = BuildSlotNames(GetSaveFolder(), *campaign);
    SaveHeader header;
    if (!ReadHeader(names->m_sHeader, header))
        return false;
    if (header.m_iUserId != GetUserId() || header.m_iCampaignId != GetCampaignId(*campaign) ||
        header.m_iVersion != SaveHeader::kVersion)
    {
        LogMessage(LOG_POS, "Check: Save File does not fit with current campaign/user");
        return false;
    }
    int32_t sum = 0;
    if (!AddFileBytes(names->m_sWorld, sum) || !AddFileBytes(names->m_sScript, sum))
        return false;
    if (sum == header.m_iByteSum)
        return true;
    LogMessage(LOG_POS, "Check: CRC not ok");
    return false;
}

bool CSaveManager::CheckCurrentSlot() const
{
    const CActorGame* game = CGame::GetInstance().GetGameActor();
    const CProfile* profile = game ? game->GetProfile() : nullptr;
    const CCampaignInfo* campaign = profile ? profile->GetCurrentCampaign() : nullptr;
    SlotNames names;
    return campaign && Check(campaign, &names);
}
} // namespace Gnar
