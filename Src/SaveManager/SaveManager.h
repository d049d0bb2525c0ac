// CSaveManager: saves the running game into a save slot of the current campaign and reads it
// back. A slot is three files in the Save folder: the game world (".vsg"), the script state
// (".vsl") and a header (".vsc") tying the slot to the user and the campaign and carrying a
// byte sum of the two others. While a slot is being read the loading flag is set, and the rest
// of the game tests it to skip what only a new game does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/SaveManager/SaveHeader.h"

namespace ZorRenderer
{
class IOSTreamBase;
class IOSTreamMemory;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorGame;
class CActorSession;
class CCampaignInfo;
class CDataSheet_Scenario;

class CSaveManager
{
public:
    // The three file names of a slot, and the record that stands while a new set of them is
    // being moved in.
    struct SlotNames
    {
        std::string m_sWorld;
        std::string m_sScript;
        std::string m_sHeader;
        std::string m_sRecord;
    };
    using UserIdSource = std::function<int64_t()>;
    // What a save and a load reach of the running program; each is the application's unless
    // a test gives its own.
    struct SGameLinks
    {
        // The profile's current campaign; null when there is none.
        std::function<const CCampaignInfo*()> m_fnCurrentCampaign;
        // The game world of the running game; null when none runs.
        std::function<CActorSession*()> m_fnSession;
        // The script state as the ".vsl" bytes; false when it cannot be saved.
        std::function<bool(std::string&)> m_fnSaveScripts;
        // Restores the script state from the ".vsl" bytes; false when they are refused.
        std::function<bool(const std::string&)> m_fnLoadScripts;
        // The scenario sheet of a scenario key; null when the game has none.
        std::function<const CDataSheet_Scenario*(uint32_t)> m_fnFindScenario;
        // Starts the game of the loaded header on its scenario: hosts a session, makes the
        // world and the level and changes the game actor to the game-load state; false when
        // it cannot.
        std::function<bool(const SaveHeader&, const CDataSheet_Scenario&)> m_fnStartGame;
    };

    // The links of a program whose game actor the function gives: its profile's campaign, its
    // world, the current script host, and the start of a saved game through that game actor.
    static SGameLinks GameActorLinks(std::function<CActorGame*()> game);

    CSaveManager();
    ~CSaveManager();
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // The manager of the program (the last one made that still lives), or null.
    static CSaveManager* GetInstance();
    // True while a save game is being read (no manager: false).
    static bool IsLoadingNow();

    // The slot of a campaign in a Save folder: "SaveGame<N>.vsg", ".vsl" and ".vsc", N the
    // low 32 bits of the campaign's identifier, and the record "SaveGame<N>.set".
    static SlotNames BuildSlotNames(const std::string& saveFolder, const CCampaignInfo& campaign);
    // The identifier of a campaign: the calendar time it was made at.
    static int64_t GetCampaignId(const CCampaignInfo& campaign);
    // Adds every byte of the file to the sum; false when it does not open.
    static bool AddFileBytes(const std::string& path, int32_t& sum);

    // True when the slot's three files exist, belong to this user and campaign, carry the
    // current version, name a scenario of the game and a player's dungeon, and are intact by
    // their byte sum. names receives where the current files lie.
    bool Check(const CCampaignInfo* campaign, SlotNames* names) const;
    // Check of the profile's current campaign; false when there is none.
    bool CheckCurrentSlot() const;

    // Saves the running game into the current campaign's slot. The three files are made in
    // full beside the slot and replaced as one set: whatever stops the save, the slot is then
    // either the old game or the new one; on failure the old slot stays whole and false is
    // returned.
    bool Save();
    // Ends what a stopped save left in the Save folder: a new set that was whole is moved in,
    // one that was not is removed. Run at start-up.
    void RecoverSlots() const;
    // Starts loading the current campaign's slot: checks it, reads the header and the script
    // state, keeps the world's bytes and starts the game, whose world then calls LoadSession.
    // Never writes a file.
    bool Load();
    // Reads the game world from the slot Load opened (asserts "Game should be loading"
    // without one); false, with the world left holding nothing read, when the body is refused.
    bool LoadSession(CActorSession& session);
    // Writes the world (or reads it, as the stream goes) with the swap option off.
    static bool SaveSession(CActorSession& session, ZorRenderer::IOSTreamBase* stream);
    // The same for a header.
    static bool SerializeHeader(SaveHeader& header, ZorRenderer::IOSTreamBase* stream);

    SGameLinks& GetGameLinks() { return m_kLinks; }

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

    // Reads a header file; false when it does not open or is not 29 bytes.
    static bool ReadHeader(const std::string& path, SaveHeader& header);

private:
    const CCampaignInfo* GetCurrentCampaign() const;
    const CDataSheet_Scenario* FindScenario(uint32_t key) const;
    // Ends a load that failed before the world was read.
    void AbortLoad();

    std::unique_ptr<ZorRenderer::SerializationManager> m_pSerializer;
    // The world's bytes, kept from Load until LoadSession has read them.
    std::unique_ptr<ZorRenderer::IOSTreamMemory> m_pWorldStream;
    SaveHeader m_kHeader;
    std::string m_sSaveFolder;
    UserIdSource m_fnUserId;
    SGameLinks m_kLinks;
    uint8_t m_bLoading = 0;
    uint8_t m_bLoaded = 0;
};
} // namespace Gnar
