// CSaveManager: slot names, the byte sum and the check of a slot, saving a slot whole, and
// loading it back in two halves with the loading flag set between them.
#include "Src/SaveManager/SaveManager.h"

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/System/FileSystem/DirectoryListing.h"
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
// The local dungeon of a save is a player's: dungeons 1 to 4.
constexpr int kPlayerSlots = 4;

// A null extension picks the call without a third argument, so the format passed with it must hold
// just the folder and the number. A path longer than kNameSize - 1 characters is cut, not written
// past the buffer.
std::string FormatName(const char* format, const std::string& folder, int32_t slot, const char* extension)
{
    char name[kNameSize] = {};
    if (extension)
        std::snprintf(name, sizeof(name), format, folder.c_str(), slot, extension);
    else
        std::snprintf(name, sizeof(name), format, folder.c_str(), slot);
    // The formats are written with backslashes, while BaseName cuts a path at '/': the names that
    // IsLeftOverOf compares depend on this conversion.
    Common::ConvertPathSlashes(name);
    return name;
}

// Every byte of bytes added to sum as unsigned values, wrapping at 32 bits.
void AddBytes(const std::string& bytes, int32_t& sum)
{
    // The sum runs in unsigned arithmetic because signed overflow is undefined in C++. A sum of -1
    // is 0xFFFFFFFF here, and a byte of 2 takes it round to 1.
    uint32_t total = static_cast<uint32_t>(sum);
    // char may be signed: without the cast a byte 0xF0 would add -16 instead of 240, and the sum
    // would no longer match AddFileBytes, which reads unsigned bytes.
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

// The number is printed signed, so a slot whose top bit is set has a minus sign in its names:
// 0x80000000 gives "SaveGame-2147483648.vsg". RecoverSlots reads it back with the same %d.
CSaveManager::SlotNames NamesOfSlot(const std::string& saveFolder, int32_t slot)
{
    CSaveManager::SlotNames names;
    names.m_sWorld = FormatName("%s\\SaveGame%d%s", saveFolder, slot, ".vsg");
    names.m_sScript = FormatName("%s\\SaveGame%d%s", saveFolder, slot, ".vsl");
    names.m_sHeader = FormatName("%s\\SaveGame%d.vsc", saveFolder, slot, nullptr);
    names.m_sRecord = FormatName("%s\\SaveGame%d.set", saveFolder, slot, nullptr);
    return names;
}

// The three files of a slot, in the order they are written.
std::vector<std::string> SetFiles(const CSaveManager::SlotNames& names)
{
    // Check takes the answer of CurrentFileSetNames by position, so a change of the order here
    // must be followed there.
    return {names.m_sWorld, names.m_sScript, names.m_sHeader};
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a file of the Save folder is something a stopped save of slot left behind.
bool IsLeftOverOf(const std::string& saveFolder, int32_t slot, const std::string& name)
{
    // The names are built again from the number and compared whole. For slot 7, "SaveGame7.set"
    // and "SaveGame7.vsg" with the fresh suffix are left over; plain "SaveGame7.vsg" is the slot
    // itself and is not.
    const CSaveManager::SlotNames names = NamesOfSlot(saveFolder, slot);
    if (name == BaseName(names.m_sRecord))
        return true;
    for (const std::string& file : {names.m_sWorld, names.m_sScript, names.m_sHeader, names.m_sRecord})
        if (name == BaseName(file) + Common::kFreshFileSuffix)
            return true;
    return false;
}

// The header of a ".vsc" file's bytes; false when they are not 29.
bool ParseHeader(std::string bytes, SaveHeader& header)
{
    if (bytes.size() != SaveHeader::kSize)
        return false;
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false,
                                               true);
    ZorRenderer::SerializationManager manager;
    // The fields are read into a local header first, so on failure the caller's header keeps what
    // it held.
    SaveHeader read;
    if (!manager.SerializeRoot(read, &stream))
        return false;
    header = read;
    return true;
}

// The application's game actor.
CActorGame* GameActor()
{
    return CGame::GetInstance().GetGameActor();
}
} // namespace

// The links that need the game actor capture the function, not the actor, and ask it again at each
// call. They can so be built before an actor exists and follow a change of it; a null actor or
// profile becomes null or false.
CSaveManager::SGameLinks CSaveManager::GameActorLinks(std::function<CActorGame*()> game)
{
    SGameLinks links;
    links.m_fnCurrentCampaign = [game]() -> const CCampaignInfo*
    {
        const CActorGame* actor = game();
        const CProfile* profile = actor ? actor->GetProfile() : nullptr;
        return profile ? profile->GetCurrentCampaign() : nullptr;
    };
    links.m_fnSession = [game]() -> CActorSession*
    {
        const CActorGame* actor = game();
        return actor ? actor->GetSession() : nullptr;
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
    links.m_fnFindScenario = [](uint32_t key) -> const CDataSheet_Scenario*
    { return CActorGame::FindScenarioByCrc(key); };
    links.m_fnStartGame = [game](const SaveHeader&, const CDataSheet_Scenario& scenario)
    {
        CActorGame* actor = game();
        if (!actor)
            return false;
        if (CNetManager* net = actor->GetNetManager())
            net->CreateSession();
        actor->CreateSession();
        actor->CreateLevel();
        actor->ChangeState(new CStateGameLoad(&scenario, 0, true));
        return true;
    };
    return links;
}

CSaveManager::CSaveManager() : m_kLinks(GameActorLinks(GameActor))
{
    s_pInstance = this;
}

CSaveManager::~CSaveManager()
{
    // A manager that a newer one has replaced leaves the pointer alone: with A made and then B,
    // the end of A keeps B registered.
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
    // The file names hold the low 32 bits, the header all 64. Identifier 0x100000007 gives slot 7,
    // the same names as identifier 7, and Check tells the two apart by m_iCampaignId.
    const int32_t slot = static_cast<int32_t>(static_cast<uint64_t>(GetCampaignId(campaign)) & 0xFFFFFFFFu);
    return NamesOfSlot(saveFolder, slot);
}

void CSaveManager::RecoverSlots() const
{
    const std::string folder = GetSaveFolder();
    std::unique_ptr<Common::DirectoryListing> listing = Common::OpenDirectoryListing(folder.c_str());
    if (!listing)
        return;
    // The slots are gathered before the first is recovered, so files are not moved or removed
    // while the folder is being listed. The set also names a slot once, however many of its files
    // were left.
    std::set<int32_t> slots;
    while (const char* entry = Common::NextDirectoryEntry(*listing))
    {
        int32_t slot = 0;
        // sscanf just finds a number; the name must still match. "SaveGame007.set" reads as 7, but
        // the rebuilt name is "SaveGame7.set", so the entry is passed over.
        if (std::sscanf(entry, "SaveGame%d.", &slot) == 1 && IsLeftOverOf(folder, slot, entry))
            slots.insert(slot);
    }
    for (const int32_t slot : slots)
    {
        const SlotNames names = NamesOfSlot(folder, slot);
        // With its record the new set was whole.
        const bool whole = Common::FileExists(names.m_sRecord.c_str());
        // The record is looked for before this call, because once the set is dealt with it can no
        // longer tell the log which of the two happened. A slot that cannot be cleared does not
        // stop the others.
        if (!Common::RecoverFileSet(names.m_sRecord, SetFiles(names)))
            LogMessage(LOG_POS, "SaveGame: what a stopped save left of slot %d cannot be cleared", slot);
        else if (whole)
            LogMessage(LOG_POS, "SaveGame: slot %d was left by a stopped save; its new files are moved in",
                       slot);
        else
            LogMessage(LOG_POS,
                       "SaveGame: slot %d was left by a stopped save; its unfinished files are removed",
                       slot);
    }
}

// sum goes on from the value passed in, so calls for two files chain into one sum. After a failed
// read it holds the bytes read up to there and must not be used.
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
    // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
    // before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    sum = static_cast<int32_t>(total);
    return !failed;
}

bool CSaveManager::ReadHeader(const std::string& path, SaveHeader& header)
{
    std::string bytes;
    return Common::ReadWholeFile(path, bytes) && ParseHeader(std::move(bytes), header);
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

// Goes from cheap tests to costly ones: the header's fields first, then both other files read
// through for the sum. names is filled before the tests, so it holds the slot's paths even when
// one of them fails.
bool CSaveManager::Check(const CCampaignInfo* campaign, SlotNames* names) const
{
    if (!campaign || !names)
        return false;
    *names = BuildSlotNames(GetSaveFolder(), *campaign);
    // A save stopped after its new set was whole: the new set is the slot.
    const std::vector<std::string> current = Common::CurrentFileSetNames(names->m_sRecord, SetFiles(*names));
    names->m_sWorld = current[0];
    names->m_sScript = current[1];
    names->m_sHeader = current[2];
    std::string headerBytes;
    if (!Common::ReadWholeFile(names->m_sHeader, headerBytes))
        return false;
    SaveHeader header;
    if (!ParseHeader(headerBytes, header))
    {
        LogMessage(LOG_POS, "Check: the header is %d bytes instead of %d",
                   static_cast<int>(headerBytes.size()), static_cast<int>(SaveHeader::kSize));
        return false;
    }
    if (header.m_iUserId != GetUserId() || header.m_iCampaignId != GetCampaignId(*campaign) ||
        header.m_iVersion != SaveHeader::kVersion)
    {
        LogMessage(LOG_POS, "Check: Save File does not fit with current campaign/user");
        return false;
    }
    if (header.m_uLocalDungeon < 1 || header.m_uLocalDungeon > kPlayerSlots)
    {
        LogMessage(LOG_POS, "Check: the local dungeon %d is no player's dungeon", header.m_uLocalDungeon);
        return false;
    }
    // Asked here so that Load gives up before it has touched the scripts or started a game.
    if (!FindScenario(header.m_uScenarioKey))
    {
        LogMessage(LOG_POS, "Check: the scenario key %08x names no scenario of the game",
                   header.m_uScenarioKey);
        return false;
    }
    int32_t sum = 0;
    // World first here, scripts first in Save: addition gives the same sum in both orders.
    if (!AddFileBytes(names->m_sWorld, sum) || !AddFileBytes(names->m_sScript, sum))
        return false;
    if (sum == header.m_iByteSum)
        return true;
    LogMessage(LOG_POS, "Check: CRC not ok");
    return false;
}

const CDataSheet_Scenario* CSaveManager::FindScenario(uint32_t key) const
{
    return m_kLinks.m_fnFindScenario ? m_kLinks.m_fnFindScenario(key) : nullptr;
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

// World, scripts and header are all made in memory first; WriteFileSet is the one step that
// changes the slot. A failure before it leaves the old slot as it was.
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
    // The copy of m_kHeader carries the scenario key over; the other fields are set anew below.
    // The sum starts from 0 because AddBytes adds to what it finds: script bytes 01 02 and a world
    // byte FF make 3 + 255 = 258.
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
    if (!Common::WriteFileSet(names.m_sRecord, {{names.m_sWorld, worldBytes},
                                                {names.m_sScript, scriptBytes},
                                                {names.m_sHeader, TakeBytes(headerStream)}}))
    {
        LogMessage(LOG_POS, "Save failed: the slot %s could not be written; the old slot is kept",
                   names.m_sHeader.c_str());
        return false;
    }
    // Taken over after the files are in place, so a failed save leaves the header of the last slot
    // saved or loaded.
    m_kHeader = header;
    LogMessage(LOG_POS, "Save process completed");
    return true;
}

// For failures after Load has set the loading flag. Dropping the stream and the serializer makes a
// later LoadSession refuse, and with the flag down IsLoadingNow is false again.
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
    // Set before the scripts are loaded and the game is started, so that code run by those steps
    // already sees IsLoadingNow as true.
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
    // The scripts are loaded after the sum was tested, so bytes that do not match the header do
    // not reach the script host.
    if (!m_kLinks.m_fnLoadScripts || !m_kLinks.m_fnLoadScripts(scriptBytes))
    {
        LogMessage(LOG_POS, "SaveGame: the script state of the slot was refused");
        AbortLoad();
        return false;
    }
    // worldBytes ends with this method, while the world is read later by LoadSession; the memory
    // stream keeps the bytes until then. It is written first and then turned to reading.
    m_pWorldStream = std::make_unique<ZorRenderer::IOSTreamMemory>();
    m_pWorldStream->OpenWrite(names.m_sWorld.c_str());
    if (m_pWorldStream->Write(worldBytes.data(), static_cast<uint32_t>(worldBytes.size())) !=
        static_cast<int>(worldBytes.size()))
    {
        AbortLoad();
        return false;
    }
    m_pWorldStream->SwitchToReading();
    const CDataSheet_Scenario* scenario = FindScenario(m_kHeader.m_uScenarioKey);
    if (!scenario)
    {
        LogMessage(LOG_POS, "SaveGame: the scenario of the slot is not in the game");
        AbortLoad();
        return false;
    }
    // On success the flag, the stream and the serializer stay as they are: the load is half done,
    // and LoadSession ends it.
    if (!m_kLinks.m_fnStartGame || !m_kLinks.m_fnStartGame(m_kHeader, *scenario))
    {
        LogMessage(LOG_POS, "SaveGame: the saved game could not be started");
        AbortLoad();
        return false;
    }
    return true;
}

bool CSaveManager::LoadSession(CActorSession& session)
{
    // The flag alone is not enough: SetLoading(true) without a Load leaves the stream null and is
    // refused here.
    if (!m_bLoading || !m_pWorldStream || !m_pSerializer)
    {
        Common::ShowAssert("Game should be loading");
        return false;
    }
    const bool ok = m_pSerializer->SerializeRoot(session, m_pWorldStream.get(), 0, 0);
    // Stream, serializer and flag are cleared whether or not the world was accepted, so each Load
    // serves one LoadSession and the flag does not stay up after a failure.
    m_pWorldStream.reset();
    m_pSerializer.reset();
    m_bLoading = 0;
    if (!ok)
        LogMessage(LOG_POS, "SaveGame: the game world of the slot was refused; nothing of it is kept");
    return ok;
}
} // namespace Gnar
