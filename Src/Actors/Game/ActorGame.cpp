// The game actor's profile: its creation and load at start-up, and its saving to the user
// folder and to cloud storage.
#include "Src/Actors/Game/ActorGame.h"

#include <cstdint>
#include <vector>

#include "Common/Logger.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Src/Config/Config.h"
#include "Src/Game/Profile.h"
#include "Src/SteamAPI/SteamAPI.h"

namespace Gnar
{
CActorGame::CActorGame() = default;
CActorGame::~CActorGame() = default;

bool CActorGame::Init()
{
    CStateMachine::Init();
    m_pProfile = std::make_unique<CProfile>();
    LoadProfileFromCloud(*m_pProfile);
    return true;
}

void CActorGame::SetProfile(std::unique_ptr<CProfile> profile)
{
    m_pProfile = std::move(profile);
}

bool CActorGame::LoadProfileFromCloud(CProfile& profile)
{
    return LoadProfileFromCloud(profile, CSteamAPI::GetInstance());
}

bool CActorGame::LoadProfileFromCloud(CProfile& profile, CSteamAPI& steam)
{
    const int32_t size = steam.GetCloudProfileSize();
    if (size == 0)
        return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (steam.ReadCloudProfile(bytes.data(), size) != size)
        return false;
    return profile.ReadFrom(bytes.data(), static_cast<uint32_t>(size));
}

bool CActorGame::SaveProfileToCloud()
{
    return m_pProfile &&
           SaveProfileToCloud(*m_pProfile, CConfig::GetInstance().m_szUserFolder, CSteamAPI::GetInstance());
}

bool CActorGame::SaveProfileToCloud(const CProfile& profile, const std::string& userFolder, CSteamAPI& steam)
{
    // One pass into memory serves both copies; the local file is replaced whole or not at all.
    const std::string bytes = profile.WriteToBytes();
    if (bytes.empty() || !Common::WriteFileReplacing(userFolder + "/" + CSteamAPI::kProfileName, bytes))
    {
        LogMessage(LOG_POS, "Profile could not be written to %s: nothing saved", userFolder.c_str());
        return false;
    }
    if (!steam.WriteCloudProfile(bytes.data(), static_cast<int32_t>(bytes.size())))
        return false;
    LogMessage(LOG_POS, "Game saved to cloud!");
    return true;
}
} // namespace Gnar
