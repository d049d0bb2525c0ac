// CActorGame: the actor that runs the game side of the program, a state machine of the game
// states. So far the bare machine with the player's profile and its saving; the player table
// and the game world come with the game actor itself.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "Src/Game/StateMachine.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
class CActorController;
class CActorSession;
class CProfile;
class CSteamAPI;

class CActorGame : public CStateMachine
{
public:
    CActorGame();
    ~CActorGame() override;

    // Creates the player's profile and loads it from cloud storage.
    bool Init() override;

    // The player controller of the running game; null while no game runs.
    CActorController* GetController() const { return m_pController; }
    // The game world of the running game; null while no game runs.
    CActorSession* GetSession() const { return m_pSession; }
    // The four player slots of the current match.
    std::array<PlayerSetup, 4>& GetPlayerSetups() { return m_kPlayerSetups; }
    const std::array<PlayerSetup, 4>& GetPlayerSetups() const { return m_kPlayerSetups; }
    // The player's profile; null until one is given.
    CProfile* GetProfile() const { return m_pProfile.get(); }
    void SetProfile(std::unique_ptr<CProfile> profile);

    // Reads the profile from cloud storage when a trusted one is there; false when the profile
    // read differs in size or is refused (the profile then stays as it was).
    static bool LoadProfileFromCloud(CProfile& profile);
    static bool LoadProfileFromCloud(CProfile& profile, CSteamAPI& steam);
    // Writes the profile to "Profile.gnr" in the user folder, then to cloud storage ("Game
    // saved to cloud!"); nothing goes to the cloud when the local file cannot be written.
    bool SaveProfileToCloud();
    static bool SaveProfileToCloud(const CProfile& profile, const std::string& userFolder, CSteamAPI& steam);

private:
    CActorController* m_pController = nullptr;
    CActorSession* m_pSession = nullptr;
    std::unique_ptr<CProfile> m_pProfile;
    std::array<PlayerSetup, 4> m_kPlayerSetups{};
};
} // namespace Gnar
