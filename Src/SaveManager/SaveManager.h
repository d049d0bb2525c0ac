// CSaveManager: saves the running game into a save slot of the current campaign and reads it
// back. A slot is three files in the Save folder: the game world (".vsg"), the script state
// (".vsl") and a header (".vsc") tying the slot to the user and the campaign and carrying a
// byte sum of the two others. While a slot is being read the loading flag is set, and the rest
// of the game tests it to skip what only a new game does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Src/SaveManager/SaveHeader.h"

namespace Gnar
{
class CCampaignInfo;

class CSaveManager
{
public:
    // The three file names of a slot.
    struct SlotNames
    {
        std::string m_sWorld;
        std::string m_sScript;
        std::string m_sHeader;
    };
    using UserIdSource = std::function<int64_t()>;

    CSaveManager();
    ~CSaveManager();
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // The manager of the program (the last one made that still lives), or null.
    static CSaveManager* GetInstance();
    // True while a save game is being read (no manager: false).
    static bool IsLoadingNow();

    // The slot of a campaign in a Save folder: "SaveGame<N>.vsg", ".vsl" and ".vsc", N the
    // low 32 bits of the campaign's identifier.
    static SlotNames BuildSlotNames(const std::string& saveFolder, const CCampaignInfo& campaign);
    // The identifier of a campaign: the calendar time it was made at.
    static int64_t GetCampaignId(const CCampaignInfo& campaign);
    // Adds every byte of the file to the sum; false when it does not open.
    static bool AddFileBytes(const std::string& path, int32_t& sum);

    // True when the slot's three files exist, belong to this user and campaign, carry the
    // current version and are intact by their byte sum.
    bool Check(const CCampaignInfo* campaign, SlotNames* names) const;
    // Check of the profile's current campaign; false when there is none.
    bool CheckCurrentSlot() const;

    // Set while a saved game is being read back.
    bool IsLoading() const { return m_bLoading != 0; }
    void SetLoading(bool loading) { m_bLoading = loading ? 1 : 0; }
    // Set once a saved game has been read back.
    bool IsLoaded() const { return m_bLoaded != 0; }

    // The header of the last slot saved or loaded.
    SaveHeader& GetHeader() { return m_kHeader; }
    // The Save folder (the configuration's unless a test sets one).
    void SetSaveFolder(std::string folder) { m_sSaveFolder = std::move(folder); }
    std::string GetSaveFolder() const;
    // Where the current user's id comes from (the online service's unless a test sets one).
    void SetUserIdSource(UserIdSource source) { m_fnUserId = std::move(source); }
    int64_t GetUserId() const;

    // Reads a header file; false when it does not open or is short.
    static bool ReadHeader(const std::string& path, SaveHeader& header);

private:
    SaveHeader m_kHeader;
    std::string m_sSaveFolder;
    UserIdSource m_fnUserId;
    uint8_t m_bLoading = 0;
    uint8_t m_bLoaded = 0;
};
} // namespace Gnar
