// CProfile: what the player keeps from game to game: team and dungeon-lord colours, the lord's
// upgrades and package characters, the model and weapon replacements, the cards unlocked and
// the nine selected for play, the distinct values behind several statistics, and the campaign
// records with the one being played. Saved as "Profile.gnr" (a tagged serializer stream) in the
// user folder and in cloud storage; reading it takes outside input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Src/Actors/Dungeon/AvatarAppearance.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CCampaignInfo;
class CDataSheet_Character;
class CDataSheet_DungeonLordColor;
class CDataSheet_DungeonLordUpgrade;
class CDataSheet_Model;
class CDataSheet_PackageCard;
class CDataSheet_PackageCharacter;
class CScenarioHud;
class CDataSheet_Weapon;
class DataSheetManager;

// One distinct-value list as the saved map holds it: its key and the list it owns.
struct DistinctEntry
{
    int32_t key = 0;
    Common::TArray<int32_t>* values = nullptr;

    void Serialize(ZorRenderer::Serializer serializer);
};

using CardList = Common::TArray<CDataSheet_PackageCard*>;
using UpgradeSheetList = Common::TArray<CDataSheet_DungeonLordUpgrade*>;
using PackageCharacterList = Common::TArray<CDataSheet_PackageCharacter*>;
using ModelReplacements = Common::TMap<CDataSheet_Character*, CDataSheet_Model*>;
using WeaponReplacements = Common::TMap<CDataSheet_Character*, CDataSheet_Weapon*>;

class CProfile
{
public:
    static constexpr int32_t kVersion = 8;
    static constexpr int kSelectionSize = 9;
    static constexpr int kSlotsPerTier = 3;
    static constexpr int kPackageCharacterCount = 4;
    // The key of the distinct unlocked cards (the rune statistic's event kind).
    static constexpr int32_t kRuneKey = 31;
    // The in-game event of an unlocked card, with the card's display name.
    static constexpr const char* kUnlockedCardEvent = "message:ingameevent.description_11";

    // The tags of "Profile.gnr".
    enum ETag : int32_t
    {
        Tag_Version = 0,
        Tag_Campaigns = 1,
        Tag_TeamColor = 2,
        Tag_LordColor = 3,
        Tag_Upgrades = 4,
        Tag_ModelReplacements = 5,
        Tag_WeaponReplacements = 6,
        Tag_Selection = 7,
        Tag_UnlockedCards = 8,
        Tag_DistinctValues = 9,
        Tag_End = 10,
        Tag_PackageCharacters = 11,
        Tag_Skip = -1,
    };

    // Every card sheet locked, the general configuration's lord colours, nine empty selection
    // slots and four empty package characters; sheets come from the manager (the active one
    // when null).
    explicit CProfile(DataSheetManager* sheets = nullptr);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Writes the profile, or reads one (a read fills a newly constructed profile; see ReadFrom).
    void Serialize(ZorRenderer::Serializer serializer);
    // The saved bytes of the profile.
    std::string WriteToBytes() const;
    // Reads a saved profile from bytes into this one. A refused profile (damaged, truncated,
    // bad counts or selection) logs why and leaves this profile as it was.
    bool ReadFrom(const void* bytes, uint32_t size);

    // Unlocks a card: false when it was already unlocked or no game runs. In a game the
    // scenario screen shows the card's display name as an in-game event.
    bool UnlockCard(CDataSheet_PackageCard* card);
    // The first empty slot of the card's tier receives it; nothing when all three are taken.
    void AddToSelection(CDataSheet_PackageCard* card);
    // The slot receives the card when it lies in the card's tier and the card is unlocked;
    // otherwise the slot becomes empty.
    void SetSelectionSlot(int slot, CDataSheet_PackageCard* card);
    void CopySelection(CardList& out) const;
    // Adds value to the distinct values of key; the number of distinct values of key.
    int32_t RecordDistinct(int32_t key, int32_t value);

    CDataSheet_Model* GetCharacterEntry(const CDataSheet_Character* character, int index) const;
    CDataSheet_Weapon* GetWeaponEntry(const CDataSheet_Character* character, int index) const;
    // The position of the colour among the lord colours; -1 when absent.
    int FindLordColorIndex(const CDataSheet_DungeonLordColor* color) const;
    // The team colour of index (the profile's own for an index outside the list), each
    // component divided by 255.
    void GetTeamColor(int index, float rgb[3]) const;

    // The profile page's editing.
    CDataSheet_DungeonLordUpgrade* FindUpgrade(CDataSheet_DungeonLordUpgrade* upgrade) const;
    CDataSheet_DungeonLordUpgrade* FindUpgradeIn(const CDataSheet_DungeonLordUpgrade* upgrade,
                                                 const UpgradeSheetList& others) const;
    void SetUpgrades(const UpgradeSheetList& chosen, const UpgradeSheetList& removed);
    void SetPackageCharacters(const PackageCharacterList& characters);
    void CopyModelReplacements(ModelReplacements& out) const { out = m_kModelReplacements; }
    void CopyWeaponReplacements(WeaponReplacements& out) const { out = m_kWeaponReplacements; }
    void SetModelReplacements(const ModelReplacements& replacements) { m_kModelReplacements = replacements; }
    void SetWeaponReplacements(const WeaponReplacements& replacements)
    {
        m_kWeaponReplacements = replacements;
    }

    // A new campaign record for the lord colour, with the team colour beside it; it becomes
    // the current one and joins the campaigns.
    CCampaignInfo* CreateCampaign();
    // Replaces the current record by one read from the host's bytes, owned by the profile.
    // A refused record leaves no current record.
    bool ReceiveCampaignInfo(const void* bytes, uint32_t length);

    CCampaignInfo* GetCurrentCampaign() const { return m_pCurrentCampaign; }
    // The avatar descriptions of a player dungeon (1 to 4) in the current campaign, in order: one
    // per upgrade its entry holds, with the upgrade's parts, spell and weapon. None without a
    // campaign; the host's record is the same on every machine.
    std::vector<SAvatarAppearance> GetAvatarDescriptions(int32_t dungeonIndex) const;
    bool OwnsCurrentCampaign() const { return m_bOwnsCurrentCampaign != 0; }
    int32_t GetTeamColorIndex() const { return m_iTeamColor; }
    int32_t GetLordColorIndex() const { return m_iLordColor; }
    void SetTeamColorIndex(int32_t index) { m_iTeamColor = index; }
    void SetLordColorIndex(int32_t index) { m_iLordColor = index; }
    const Common::TArray<CCampaignInfo*>& GetCampaigns() const { return m_kCampaigns; }
    const CardList& GetLockedCards() const { return m_kLockedCards; }
    const CardList& GetUnlockedCards() const { return m_kUnlockedCards; }
    const CardList& GetSelection() const { return m_kSelection; }
    const UpgradeSheetList& GetUpgrades() const { return m_kUpgrades; }
    const PackageCharacterList& GetPackageCharacters() const { return m_kPackageCharacters; }
    const Common::TArray<CDataSheet_DungeonLordColor*>& GetLordColors() const { return m_kLordColors; }
    const ModelReplacements& GetModelReplacements() const { return m_kModelReplacements; }
    const WeaponReplacements& GetWeaponReplacements() const { return m_kWeaponReplacements; }
    // The distinct values of key; null when none were recorded.
    const Common::TArray<int32_t>* GetDistinctValues(int32_t key) const;

private:
    static void ShowUnlockedCard(const CDataSheet_PackageCard& card, CScenarioHud& hud);
    void Write(ZorRenderer::Serializer& serializer);
    void Read(ZorRenderer::Serializer& serializer);
    bool ReadField(ZorRenderer::Serializer& serializer, int32_t tag, int32_t& version);
    void Swap(CProfile& other);
    void DeleteCurrentIfOwned();
    int TeamColorCount() const;
    bool IsUnlocked(const CDataSheet_PackageCard* card) const;

    CCampaignInfo* m_pCurrentCampaign = nullptr;
    uint8_t m_bOwnsCurrentCampaign = 0;
    Common::TArray<CCampaignInfo*> m_kCampaigns;
    CardList m_kLockedCards;
    CardList m_kUnlockedCards;
    int32_t m_iTeamColor = 0;
    int32_t m_iLordColor = 0;
    Common::TArray<CDataSheet_DungeonLordColor*> m_kLordColors;
    UpgradeSheetList m_kUpgrades;
    PackageCharacterList m_kPackageCharacters;
    ModelReplacements m_kModelReplacements;
    WeaponReplacements m_kWeaponReplacements;
    CardList m_kSelection;
    Common::TMap<int32_t, Common::TArray<int32_t>*> m_kDistinctValues;
    // Reading: the saved distinct-value lists, kept until the read is known to have succeeded
    // (a failed read resets them), then moved into m_kDistinctValues.
    Common::TArray<DistinctEntry> m_kDistinctRead;
    DataSheetManager* m_pSheets = nullptr;
};

// The card's tier: slots 3 x tier - 3 to 3 x tier - 1 of the selection.
int32_t GetCardTier(const CDataSheet_PackageCard* card);
} // namespace Gnar
