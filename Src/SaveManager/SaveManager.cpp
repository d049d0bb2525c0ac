// CSaveManager: slot names, the byte sum and the check of a slot, saving a slot whole, and
// loading it back in two halves with the loading flag set between them.
#include "Src/SaveManager/SaveManager.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameLoad.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Config/Config.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetManager.h"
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

// Every byte of bytes added to sum as unsigned values, wrapping at 32 bits.
void AddBytes(const std::string& bytes, int32_t& sum)
{
    uint32_t total = static_cast<uint32_t>(sum);
    for (const char c : bytes)
        total += static_cast<unsigned char>(c);
    sum = static_cast<int32_t>(total);
}

// What a written memory stream holds.
std::string TakeBytes(ZorRenderer::IOSTreamMemory& stream)
{
    stream.SwitchToReading();
    const int size = stream.GetSize();
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (!bytes.empty() && stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != size)
        bytes.clear();
    return bytes;
}

CActorGame* GameActor()
{
    return CGame::GetInstance().GetGameActor();
}

// The application's own links: the game actor's profile and world, the script host, and the
// start of a saved game through the game actor.
CSaveManager::SGameLinks ApplicationLinks()
{
    CSaveManager::SGameLinks links;
    links.m_fnCurrentCampaign = []() -> const CCampaignInfo*
    {
        const CActorGame* game = GameActor();
        const CProfile* profile = game ? game->GetProfile() : nullptr;
        return profile ? profile->GetCurrentCampaign() : nullptr;
    };
    links.m_fnSession = []() -> CActorSession*
    {
        const CActorGame* game = GameActor();
        return game ? game->GetSession() : nullptr;
    };
    links.m_fnSaveScripts = [](std::string& bytes)
    {
        CLuaManager* lua = CLuaManager::GetInstance();
        return lua && lua->SaveToBytes(bytes);
    };
    links.m_fnLoadScripts = [](const std::string& bytes)
    {
        CLuaManager* lua = CLuaManager::GetInstance();
        return lua && lua->Load(static_cast<int32_t>(bytes.size()), bytes.data());
    };
    links.m_fnStartGame = [](const SaveHeader& header)
    {
        CActorGame* game = GameActor();
        if (!game)
            return false;
        if (CNetManager* net = game->GetNetManager())
            net->CreateSession();
        const CDataSheet_Scenario* scenario = CActorGame::FindScenarioByCrc(header.m_uScenarioKey);
        game->CreateSession();
        game->CreateLevel();
        game->ChangeState(new CStateGameLoad(scenario, 0, true));
        return true;
    };
    return links;
}
} // namespace

CSaveManager::CSaveManager() : m_kLinks(ApplicationLinks())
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

const CCampaignInfo* CSaveManager::GetCurrentCampaign() const
{
    return m_kLinks.m_fnCurrentCampaign ? m_kLinks.m_fnCurrentCampaign() : nullptr;
}

bool CSaveManager::CheckCurrentSlot() const
{
    const CCampaignInfo* campaign = GetCurrentCampaign();
    SlotNames names;
    return campaign && Check(campaign, &names);
}

bool CSaveManager::SaveSession(CActorSession& session, ZorRenderer::IOSTreamBase* stream)
{
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(session, stream, 0, 0);
}

bool CSaveManager::SerializeHeader(SaveHeader& header, ZorRenderer::IOSTreamBase* stream)
{
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(header, stream, 0, 0);
}

bool CSaveManager::Save()
{
    LogMessage(LOG_POS, "Begining save process");
    const CCampaignInfo* campaign = GetCurrentCampaign();
    if (!campaign)
    {
        Common::ShowAssert("A Current campaign should be defined");
        return false;
    }
    const SlotNames names = BuildSlotNames(GetSaveFolder(), *campaign);
    CActorSession* session = m_kLinks.m_fnSession ? m_kLinks.m_fnSession() : nullptr;
    if (!session)
    {
        LogMessage(LOG_POS, "Save failed: no game is running");
        return false;
    }
    ZorRenderer::IOSTreamMemory world;
    world.OpenWrite(names.m_sWorld.c_str());
    if (!SaveSession(*session, &world))
    {
        LogMessage(LOG_POS, "Save failed: the game world could not be written");
        return false;
    }
    const std::string worldBytes = TakeBytes(world);
    LogMessage(LOG_POS, "Session saved");
    std::string scriptBytes;
    if (!m_kLinks.m_fnSaveScripts || !m_kLinks.m_fnSaveScripts(scriptBytes))
    {
        LogMessage(LOG_POS, "Save failed: the script state could not be written");
        return false;
    }
    LogMessage(LOG_POS, "LUA saved");
    // The header's sum is taken from the very bytes the slot receives.
    SaveHeader header = m_kHeader;
    header.m_iByteSum = 0;
    AddBytes(scriptBytes, header.m_iByteSum);
    AddBytes(worldBytes, header.m_iByteSum);
    header.m_iUserId = GetUserId();
    header.m_iCampaignId = GetCampaignId(*campaign);
    header.m_iVersion = SaveHeader::kVersion;
    header.m_uLocalDungeon = static_cast<uint8_t>(session->GetLocalDungeonIndex());
    ZorRenderer::IOSTreamMemory headerStream;
    headerStream.OpenWrite(names.m_sHeader.c_str());
    if (!SerializeHeader(header, &headerStream))
        return false;
    LogMessage(LOG_POS, "Header saved");
    // The world and the scripts first, the header last: a slot is only whole with its header.
    if (!Common::WriteFilesReplacing({{names.m_sWorld, worldBytes},
                                      {names.m_sScript, scriptBytes},
                                      {names.m_sHeader, TakeBytes(headerStream)}}))
    {
        LogMessage(LOG_POS, "Save failed: the slot %s could not be written; the old slot is kept",
                   names.m_sHeader.c_str());
        return false;
    }
    m_kHeader = header;
    LogMessage(LOG_POS, "Save process completed");
    return true;
}

void CSaveManager::AbortLoad()
{
    m_bLoaded = 1;
    m_bLoading = 0;
    m_pWorldStream.reset();
    m_pSerializer.reset();
}

bool CSaveManager::Load()
{
    if (m_bLoading)
        Common::ShowAssert("Loading flag should not be set yet");
    const CCampaignInfo* campaign = GetCurrentCampaign();
    if (!campaign)
    {
        Common::ShowAssert("A Current campaign should be defined");
        return false;
    }
    SlotNames names;
    if (!Check(campaign, &names))
        return false;
    m_pSerializer = std::make_unique<ZorRenderer::SerializationManager>();
    SaveHeader header;
    if (!ReadHeader(names.m_sHeader, header))
    {
        m_pSerializer.reset();
        return false;
    }
    m_kHeader = header;
    m_bLoading = 1;
    m_bLoaded = 1;
    std::string scriptBytes;
    if (!Common::ReadWholeFile(names.m_sScript, scriptBytes))
    {
        Common::ShowAssert("SaveGame Error opening LUA file");
        AbortLoad();
        return false;
    }
    std::string worldBytes;
    if (!Common::ReadWholeFile(names.m_sWorld, worldBytes))
    {
        Common::ShowAssert("SaveGame Error opening Game file");
        AbortLoad();
        return false;
    }
    // The files may have changed since the check: the bytes that are used are summed again.
    int32_t sum = 0;
    AddBytes(scriptBytes, sum);
    AddBytes(worldBytes, sum);
    if (sum != m_kHeader.m_iByteSum)
    {
        LogMessage(LOG_POS, "Check: CRC not ok");
        AbortLoad();
        return false;
    }
    if (!m_kLinks.m_fnLoadScripts || !m_kLinks.m_fnLoadScripts(scriptBytes))
    {
        LogMessage(LOG_POS, "SaveGame: the script state of the slot was refused");
        AbortLoad();
        return false;
    }
    m_pWorldStream = std::make_unique<ZorRenderer::IOSTreamMemory>();
    m_pWorldStream->OpenWrite(names.m_sWorld.c_str());
    if (m_pWorldStream->Write(worldBytes.data(), static_cast<uint32_t>(worldBytes.size())) !=
        static_cast<int>(worldBytes.size()))
    {
        AbortLoad();
        return false;
    }
    m_pWorldStream->SwitchToReading();
    if (!m_kLinks.m_fnStartGame || !m_kLinks.m_fnStartGame(m_kHeader))
    {
        LogMessage(LOG_POS, "SaveGame: the saved game could not be started");
        AbortLoad();
        return false;
    }
    return true;
}

bool CSaveManager::LoadSession(CActorSession& session)
{
    if (!m_bLoading || !m_pWorldStream || !m_pSerializer)
    {
        Common::ShowAssert("Game should be loading");
        return false;
    }
    const bool ok = m_pSerializer->SerializeRoot(session, m_pWorldStream.get(), 0, 0);
    m_pWorldStream.reset();
    m_pSerializer.reset();
    m_bLoading = 0;
    if (!ok)
        LogMessage(LOG_POS, "SaveGame: the game world of the slot was refused; nothing of it is kept");
    return ok;
}
} // namespace Gnar
