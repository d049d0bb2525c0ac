// The player profile: construction from the card sheets and the configuration, the tagged
// "Profile.gnr" format, card unlocks and the selection, distinct values, colours, the profile
// page's editing and the campaign records.
#include "Src/Game/Profile.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordColor.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/Game.h"
#include "Src/Game/SheetNameField.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Src/SteamAPI/SteamStats.h"
#include "ZorGui/System.h"

namespace Gnar
{
namespace
{
// Can give null; the constructor, TeamColorCount and GetTeamColor each check for that and go on
// without colours.
CDataSheet_Config* GeneralConfig(DataSheetManager* sheets)
{
    return GetSheet<CDataSheet_Config>(sheets, CDataSheet_Config::kSheetName);
}

// Works in both directions: the count goes first, then one sheet name per entry. Reading replaces
// the old contents and can stop partway on a failure, leaving the list partly filled, which is why
// ReadFrom reads into a separate profile.
template <typename T>
void TransferNameList(ZorRenderer::Serializer& serializer, DataSheetManager* sheets, Common::TArray<T*>& list)
{
    int32_t count = list.Count();
    serializer.SerializeInteger(&count);
    // The count comes from the stream when reading, so it is checked before Reserve and the loop
    // rely on it.
    if (serializer.HasFailed() || !CheckSheetNameCount(serializer, count))
        return;
    if (serializer.IsReading())
    {
        list.Clear();
        list.Reserve(count);
    }
    for (int32_t i = 0; i < count && !serializer.HasFailed(); ++i)
    {
        // When reading, the entry starts as null and is added whatever the name led to. Entry i
        // therefore stays at index i, which the selection needs because its index is the slot.
        T* sheet = serializer.IsReading() ? nullptr : list[i];
        SerializeSheetName(serializer, sheets, sheet);
        if (serializer.IsReading())
            list.Add(sheet);
    }
}

// The map counterpart of TransferNameList: each element is two names, the character and then its
// replacement, hence the 2 given to the count check.
template <typename V>
void TransferReplacements(ZorRenderer::Serializer& serializer, DataSheetManager* sheets,
                          Common::TMap<CDataSheet_Character*, V*>& map)
{
    int32_t count = map.Count();
    serializer.SerializeInteger(&count);
    if (serializer.HasFailed() || !CheckSheetNameCount(serializer, count, 2))
        return;
    if (serializer.IsReading())
        map.Clear();
    for (int32_t i = 0; i < count && !serializer.HasFailed(); ++i)
    {
        CDataSheet_Character* character = serializer.IsReading() ? nullptr : map[i].key;
        V* replacement = serializer.IsReading() ? nullptr : map[i].value;
        SerializeSheetName(serializer, sheets, character);
        SerializeSheetName(serializer, sheets, replacement);
        // A pair with a missing half is dropped, so the map can end up with fewer elements than
        // the count read. Both names have been taken from the stream by then, so the next pair
        // still starts at the right place.
        if (serializer.IsReading() && character && replacement)
            map.Set(character, replacement);
    }
}

template <typename T> T* SheetAt(const TSheetRefs<T>& table, int index)
{
    return table.GetAt(index);
}
} // namespace

// Key first, then the values array. Write fills these entries from the map and ReadField fills
// them from the stream, so both directions share this one order.
void DistinctEntry::Serialize(ZorRenderer::Serializer serializer)
{
    serializer.SerializeInteger(&key);
    serializer.SerializeOwnedPointer(&values);
}

// A null card counts as tier 0. Tiers start at 1 in the selection, so tier 0 matches no slot and
// AddToSelection leaves such a card out.
int32_t GetCardTier(const CDataSheet_PackageCard* card)
{
    return card ? card->CardList : 0;
}

// A new profile has every package card locked and none unlocked; reading a saved profile later
// moves cards out of the locked list. Without sheets the card and colour lists stay empty, but the
// fixed-size lists below are still filled.
CProfile::CProfile(DataSheetManager* sheets) : m_pSheets(sheets ? sheets : DataSheetManager::GetActive())
{
    if (m_pSheets)
    {
        std::vector<CDataSheet*> cards;
        m_pSheets->CollectSheetsOfKind("packagecard", CDataSheet_PackageCard::kSheetClassId, cards);
        for (CDataSheet* card : cards)
            m_kLockedCards.Add(static_cast<CDataSheet_PackageCard*>(card));
        if (const CDataSheet_Config* config = GeneralConfig(m_pSheets))
            for (int i = 0; i < config->DungeonLordColors.Count(); ++i)
                m_kLordColors.Add(config->DungeonLordColors.GetAt(i));
    }
    // A null entry is an empty slot. The list must hold kSelectionSize entries from the start,
    // because AddToSelection indexes it without looking at its length.
    for (int i = 0; i < kSelectionSize; ++i)
        m_kSelection.Add(nullptr);
    for (int i = 0; i < kPackageCharacterCount; ++i)
        m_kPackageCharacters.Add(nullptr);
}

CProfile::~CProfile()
{
    for (CCampaignInfo* campaign : m_kCampaigns)
        delete campaign;
    for (auto& element : m_kDistinctValues)
        delete element.value;
    DeleteCurrentIfOwned();
}

// Deletes the current record only if the flag says it is held through this pointer, as
// ReceiveCampaignInfo sets it. Pointer and flag are cleared either way, so a second call does
// nothing.
void CProfile::DeleteCurrentIfOwned()
{
    if (m_bOwnsCurrentCampaign)
        delete m_pCurrentCampaign;
    m_pCurrentCampaign = nullptr;
    m_bOwnsCurrentCampaign = 0;
}

// Exchanges ownership along with the data: the current campaign must travel with its flag, and the
// campaigns and distinct values with their lists, or one profile would delete what the other uses.
// m_kDistinctRead is left out because it only holds entries during a read, and Read empties it
// when it finishes. A new saved field has to be added here too, or ReadFrom would lose it.
void CProfile::Swap(CProfile& other)
{
    std::swap(m_pCurrentCampaign, other.m_pCurrentCampaign);
    std::swap(m_bOwnsCurrentCampaign, other.m_bOwnsCurrentCampaign);
    std::swap(m_kCampaigns, other.m_kCampaigns);
    std::swap(m_kLockedCards, other.m_kLockedCards);
    std::swap(m_kUnlockedCards, other.m_kUnlockedCards);
    std::swap(m_iTeamColor, other.m_iTeamColor);
    std::swap(m_iLordColor, other.m_iLordColor);
    std::swap(m_kLordColors, other.m_kLordColors);
    std::swap(m_kUpgrades, other.m_kUpgrades);
    std::swap(m_kPackageCharacters, other.m_kPackageCharacters);
    std::swap(m_kModelReplacements, other.m_kModelReplacements);
    std::swap(m_kWeaponReplacements, other.m_kWeaponReplacements);
    std::swap(m_kSelection, other.m_kSelection);
    std::swap(m_kDistinctValues, other.m_kDistinctValues);
    std::swap(m_pSheets, other.m_pSheets);
}

// Gives 0 without a configuration, which makes Read fall back to team colour 0 whatever was saved.
int CProfile::TeamColorCount() const
{
    const CDataSheet_Config* config = GeneralConfig(m_pSheets);
    return config ? config->TeamColors.Count() : 0;
}

// Compares sheet pointers, not names, so the card must come from the same sheets as the profile.
bool CProfile::IsUnlocked(const CDataSheet_PackageCard* card) const
{
    for (const CDataSheet_PackageCard* unlocked : m_kUnlockedCards)
        if (unlocked == card)
            return true;
    return false;
}

void CProfile::Serialize(ZorRenderer::Serializer serializer)
{
    if (serializer.IsReading())
        Read(serializer);
    else
        Write(serializer);
}

// Writes each field as a tag followed by its value. The version must come first: Read starts with
// version 0 and goes on only while it equals kVersion, so any other leading field would end the
// reading after that one field. Tag_End closes the record and stops Read.
void CProfile::Write(ZorRenderer::Serializer& serializer)
{
    // Takes the tag by value because SerializeInteger needs the address of a variable, which a
    // constant does not have.
    const auto tag = [&serializer](int32_t value) { serializer.SerializeInteger(&value); };
    tag(Tag_Version);
    int32_t version = kVersion;
    serializer.SerializeInteger(&version);
    tag(Tag_Campaigns);
    serializer.SerializeArray(m_kCampaigns);
    tag(Tag_TeamColor);
    serializer.SerializeInteger(&m_iTeamColor);
    tag(Tag_LordColor);
    serializer.SerializeInteger(&m_iLordColor);
    tag(Tag_Upgrades);
    TransferNameList(serializer, m_pSheets, m_kUpgrades);
    tag(Tag_PackageCharacters);
    TransferNameList(serializer, m_pSheets, m_kPackageCharacters);
    tag(Tag_ModelReplacements);
    TransferReplacements(serializer, m_pSheets, m_kModelReplacements);
    tag(Tag_WeaponReplacements);
    TransferReplacements(serializer, m_pSheets, m_kWeaponReplacements);
    tag(Tag_Selection);
    TransferNameList(serializer, m_pSheets, m_kSelection);
    tag(Tag_UnlockedCards);
    TransferNameList(serializer, m_pSheets, m_kUnlockedCards);
    tag(Tag_DistinctValues);
    // The entries only borrow the arrays; m_kDistinctValues still owns them. They go out in the
    // map's order, and ReadField accepts nothing but strictly rising keys.
    Common::TArray<DistinctEntry> entries;
    for (const auto& element : m_kDistinctValues)
        entries.Add(DistinctEntry{element.key, element.value});
    serializer.SerializeArray(entries);
    tag(Tag_End);
}

// Reads the value that belongs to one tag. False means the serializer has failed, and Read then
// returns at once without its closing steps.
bool CProfile::ReadField(ZorRenderer::Serializer& serializer, int32_t tag, int32_t& version)
{
    switch (tag)
    {
    case Tag_Version:
        serializer.SerializeInteger(&version);
        break;
    case Tag_Campaigns:
        // The list owns its records, so it is filled only while empty; reading over existing
        // records would lose the pointers needed to delete them.
        if (m_kCampaigns.Count() > 0)
        {
            serializer.Fail("campaign records given twice");
            return false;
        }
        serializer.SerializeOwnedArray(m_kCampaigns);
        break;
    case Tag_TeamColor:
        serializer.SerializeInteger(&m_iTeamColor);
        break;
    case Tag_LordColor:
        serializer.SerializeInteger(&m_iLordColor);
        break;
    case Tag_Upgrades:
        TransferNameList(serializer, m_pSheets, m_kUpgrades);
        break;
    case Tag_PackageCharacters:
        TransferNameList(serializer, m_pSheets, m_kPackageCharacters);
        break;
    case Tag_ModelReplacements:
        TransferReplacements(serializer, m_pSheets, m_kModelReplacements);
        break;
    case Tag_WeaponReplacements:
        TransferReplacements(serializer, m_pSheets, m_kWeaponReplacements);
        break;
    case Tag_Selection:
        TransferNameList(serializer, m_pSheets, m_kSelection);
        // Any other length is refused, since AddToSelection writes to slots up to kSelectionSize -
        // 1 without a check of its own.
        if (!serializer.HasFailed() && m_kSelection.Count() != kSelectionSize)
            serializer.Fail("a card selection of other than nine slots");
        break;
    case Tag_UnlockedCards:
        TransferNameList(serializer, m_pSheets, m_kUnlockedCards);
        // The constructor put every card in the locked list, so each card read as unlocked is
        // taken out again to keep it from being in both. A null entry is passed over here but
        // stays in the unlocked list.
        for (CDataSheet_PackageCard* card : m_kUnlockedCards)
        {
            const int position = m_kLockedCards.Find(card);
            if (card && position >= 0)
                m_kLockedCards.RemoveAt(position);
        }
        break;
    case Tag_DistinctValues:
        // Both lists are checked: the first holds entries from earlier in this read, the second
        // those of a read already finished.
        if (m_kDistinctRead.Count() > 0 || m_kDistinctValues.Count() > 0)
        {
            serializer.Fail("distinct values given twice");
            return false;
        }
        serializer.SerializeArray(m_kDistinctRead);
        // Each entry needs an array and a key greater than the one before. Keys 3, 7 pass; 7, 3
        // and 7, 7 fail. Ruling out equal keys matters because Set would otherwise be given two
        // arrays for one key. The first entry has nothing before it to compare with.
        for (int i = 0; i < m_kDistinctRead.Count() && !serializer.HasFailed(); ++i)
            if (!m_kDistinctRead[i].values ||
                (i > 0 && !(m_kDistinctRead[i - 1].key < m_kDistinctRead[i].key)))
                serializer.Fail("distinct values out of key order or missing");
        break;
    case Tag_End:
    case Tag_Skip:
        break;
    default:
        Common::ShowAssert("ProfileSerialize not in switch...");
        break;
    }
    return !serializer.HasFailed();
}

// Reads tag and value pairs until Tag_End, then moves the distinct values into the map and repairs
// colours and selection. On a failure it returns early and skips those steps, so a half-read
// profile must be thrown away. A version other than kVersion ends the loop without a failure, and
// the fields after it are not read.
void CProfile::Read(ZorRenderer::Serializer& serializer)
{
    int32_t version = 0;
    int32_t tag = Tag_End;
    do
    {
        serializer.SerializeInteger(&tag);
        if (serializer.HasFailed() || !ReadField(serializer, tag, version))
            return;
    } while (version == kVersion && tag != Tag_End);
    // Nothing of the run can be rolled back now: the lists belong to the profile.
    for (const DistinctEntry& entry : m_kDistinctRead)
        m_kDistinctValues.Set(entry.key, entry.values);
    // The map now owns the arrays, so the pointers must not remain in a second list.
    m_kDistinctRead.Clear();
    // The configuration can have fewer colours than when the profile was saved. With 8 team
    // colours, a saved 7 is kept and a saved 8 becomes 0. The lord colour below is treated the
    // same way against m_kLordColors.
    if (m_iTeamColor < 0 || m_iTeamColor >= TeamColorCount())
        m_iTeamColor = 0;
    if (m_iLordColor < 0 || m_iLordColor >= m_kLordColors.Count())
        m_iLordColor = 0;
    // Place every selected card again: a card no longer unlocked, or in a slot of another
    // tier, drops out.
    for (int slot = 0; slot < m_kSelection.Count(); ++slot)
        if (m_kSelection[slot])
            SetSelectionSlot(slot, m_kSelection[slot]);
}

// Gives the saved form as bytes, or an empty string when writing or reading back fails, so callers
// must treat empty as failure. The cast is needed because one Serialize serves both directions and
// cannot be const; writing leaves the profile's fields as they are.
std::string CProfile::WriteToBytes() const
{
    ZorRenderer::IOSTreamMemory memory;
    memory.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(const_cast<CProfile&>(*this), &memory))
        return std::string();
    memory.SwitchToReading();
    std::string bytes(static_cast<size_t>(memory.GetSize()), '\0');
    if (!bytes.empty() && memory.Read(bytes.data(), uint32_t(bytes.size())) != int(bytes.size()))
        return std::string();
    return bytes;
}

// Reads into a separate profile and swaps only on success, so damaged bytes change nothing here.
// After the swap the local profile holds the old data and deletes it on return: pointers got
// earlier to campaigns or distinct values are then no longer valid. The format has no current
// campaign, so the old one goes too.
bool CProfile::ReadFrom(const void* bytes, uint32_t size)
{
    CProfile read(m_pSheets);
    ZorRenderer::IOSTreamExistingMemory stream(const_cast<void*>(bytes), size, false, true);
    ZorRenderer::SerializationManager manager;
    if (!bytes || !manager.SerializeRoot(read, &stream))
    {
        LogMessage(LOG_POS, "Profile refused: the saved profile is damaged; the profile stays as it was");
        return false;
    }
    Swap(read);
    return true;
}

// True only when the card is newly unlocked while a game session exists. False does not mean the
// card is still locked: it may have been unlocked before, or just now without a session.
bool CProfile::UnlockCard(CDataSheet_PackageCard* card)
{
    if (!card)
        return false;
    const int locked = m_kLockedCards.Find(card);
    // Done before the check for an already unlocked card, so a card found in both lists still
    // leaves the locked one.
    if (locked >= 0)
        m_kLockedCards.RemoveAt(locked);
    if (IsUnlocked(card))
        return false;
    m_kUnlockedCards.Add(card);
    AddToSelection(card);
    const CActorGame* actor = CGame::GetInstance().GetGameActor();
    // The card is already unlocked and selected at this point; without a session only the
    // statistic and the on-screen event are left out.
    if (!actor || !actor->GetSession())
        return false;
    if (!CSaveManager::IsLoadingNow())
    {
        // The card is recorded by the checksum of its name, so the same card adds nothing a second
        // time and count is the number of different cards recorded so far.
        const int32_t count =
            RecordDistinct(kRuneKey, static_cast<int32_t>(Common::Crc32String(card->GetName(), 0xFFFFFFFFu)));
        if (CSteamStats* stats = CSteamAPI::GetInstance().GetStats())
        {
            stats->SetStatValue(CSteamStats::Stat_RuneUnlocked, count);
            stats->StoreStats();
        }
    }
    if (CActorGui* gui = actor->GetGuiActor(); gui && gui->GetScenarioHud())
        ShowUnlockedCard(*card, *gui->GetScenarioHud());
    return true;
}

void CProfile::ShowUnlockedCard(const CDataSheet_PackageCard& card, CScenarioHud& hud)
{
    // The card's display name: the text of its name key with ".name".
    char key[128] = {};
    std::snprintf(key, sizeof(key), "%s", card.Name.Get() ? card.Name.Get() : "");
    // Appends the suffix unless the key already contains it: "card_a" becomes "card_a.name", while
    // "card_a.name" stays. The size passed is what remains of the buffer, so a long key has its
    // suffix cut off rather than written past the end.
    if (!std::strstr(key, ".name"))
        std::snprintf(key + std::strlen(key), sizeof(key) - std::strlen(key), ".name");
    ZorGui::System* system = ZorGui::System::GetInstance();
    // Without the GUI system there is no string table, so the event shows the bare key. The same
    // key stands in below when the table has no text for it.
    if (!system)
    {
        hud.AddEvent(key);
        return;
    }
    ZorGui::StringTable& texts = system->GetStringTable();
    const char* name = texts.GetText(key);
    char event[512];
    ZorGui::StringTable::Sprintf(&texts, event, sizeof(event), kUnlockedCardEvent, name ? name : key);
    hud.AddEvent(event);
}

// Puts the card in the first empty slot of its tier. When all slots of the tier are taken, the
// card stays unlocked but unselected.
void CProfile::AddToSelection(CDataSheet_PackageCard* card)
{
    const int32_t tier = GetCardTier(card);
    // Keeps the slot range below inside the selection, since the loop indexes it directly.
    if (tier < 1 || tier > kSelectionSize / kSlotsPerTier)
        return;
    // Tiers start at 1 and slots at 0, hence the subtraction. Were kSlotsPerTier 3, tier 2 would
    // cover slots 3 to 5.
    for (int slot = kSlotsPerTier * tier - kSlotsPerTier; slot < kSlotsPerTier * tier; ++slot)
    {
        if (!m_kSelection[slot])
        {
            m_kSelection[slot] = card;
            return;
        }
    }
}

// A card that may not stand in the slot empties it instead of leaving the previous card there.
// Read relies on this when it passes each slot its own card to check it again.
void CProfile::SetSelectionSlot(int slot, CDataSheet_PackageCard* card)
{
    if (slot < 0 || slot >= m_kSelection.Count())
        return;
    const int32_t tier = GetCardTier(card);
    // For a null card the tier is 0 and the range lies wholly below slot 0, so this is false.
    const bool inTier = slot >= kSlotsPerTier * tier - kSlotsPerTier && slot < kSlotsPerTier * tier;
    m_kSelection[slot] = card && inTier && IsUnlocked(card) ? card : nullptr;
}

// Empty slots are copied as null, so an index in out is still the slot number.
void CProfile::CopySelection(CardList& out) const
{
    out.Clear();
    for (CDataSheet_PackageCard* card : m_kSelection)
        out.Add(card);
}

// Adds the value to the key's set and returns the size of that set. With 5 and 9 recorded,
// recording 9 again gives 2, and recording 4 then gives 3. The array is made on the first use of a
// key and deleted by the destructor.
int32_t CProfile::RecordDistinct(int32_t key, int32_t value)
{
    Common::TArray<int32_t>** found = m_kDistinctValues.Find(key);
    Common::TArray<int32_t>* values = found ? *found : nullptr;
    if (!values)
    {
        values = new Common::TArray<int32_t>();
        m_kDistinctValues.Set(key, values);
    }
    if (values->Find(value) < 0)
        values->Add(value);
    return values->Count();
}

// Null for a key without values. The array stays the profile's, and a successful ReadFrom deletes
// it.
const Common::TArray<int32_t>* CProfile::GetDistinctValues(int32_t key) const
{
    Common::TArray<int32_t>* const* found = m_kDistinctValues.Find(key);
    return found ? *found : nullptr;
}

// Only index 2 can be replaced by the profile; every other index, and index 2 without a
// replacement, comes from the character's own sheet.
CDataSheet_Model* CProfile::GetCharacterEntry(const CDataSheet_Character* character, int index) const
{
    if (!character)
        return nullptr;
    if (index == 2)
        if (CDataSheet_Model* const* replacement =
                m_kModelReplacements.Find(const_cast<CDataSheet_Character*>(character)))
            return *replacement;
    return SheetAt(character->Armours, index);
}

// Follows the same rule as GetCharacterEntry, with the weapon replacements and the sheet's
// weapons.
CDataSheet_Weapon* CProfile::GetWeaponEntry(const CDataSheet_Character* character, int index) const
{
    if (!character)
        return nullptr;
    if (index == 2)
        if (CDataSheet_Weapon* const* replacement =
                m_kWeaponReplacements.Find(const_cast<CDataSheet_Character*>(character)))
            return *replacement;
    return SheetAt(character->Weapons, index);
}

// The result counts in the same list that Read checks m_iLordColor against; -1 means the colour is
// not in it.
int CProfile::FindLordColorIndex(const CDataSheet_DungeonLordColor* color) const
{
    for (int i = 0; i < m_kLordColors.Count(); ++i)
        if (m_kLordColors[i] == color)
            return i;
    return -1;
}

// Fills rgb with parts from 0 to 1; a sheet value of 51 gives 0.2. An index out of range, such as
// -1, selects the profile's own team colour. Without a configuration or a colour sheet the result
// is black, as set at the start.
void CProfile::GetTeamColor(int index, float rgb[3]) const
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    const CDataSheet_Config* config = GeneralConfig(m_pSheets);
    if (!config)
        return;
    if (index < 0 || index >= config->TeamColors.Count())
        index = m_iTeamColor;
    const CDataSheet_TeamColor* color = config->TeamColors.GetAt(index);
    if (!color)
        return;
    rgb[0] = static_cast<float>(color->Red / 255.0);
    rgb[1] = static_cast<float>(color->Green / 255.0);
    rgb[2] = static_cast<float>(color->Blue / 255.0);
}

// Gives the profile's own upgrade of the same kind and group, or the given one when the profile
// has none, so the result is null only for a null argument.
CDataSheet_DungeonLordUpgrade* CProfile::FindUpgrade(CDataSheet_DungeonLordUpgrade* upgrade) const
{
    CDataSheet_DungeonLordUpgrade* found = FindUpgradeIn(upgrade, UpgradeSheetList());
    return found ? found : upgrade;
}

// The profile's upgrades are searched before the others, so they win when both lists have a match.
// A match means equal kind and group, so the sheet returned need not be the one given.
CDataSheet_DungeonLordUpgrade* CProfile::FindUpgradeIn(const CDataSheet_DungeonLordUpgrade* upgrade,
                                                       const UpgradeSheetList& others) const
{
    if (!upgrade)
        return nullptr;
    const auto matches = [upgrade](const CDataSheet_DungeonLordUpgrade* candidate)
    {
        return candidate && candidate->UpgradeKind == upgrade->UpgradeKind &&
               candidate->UpgradeGroup == upgrade->UpgradeGroup;
    };
    for (CDataSheet_DungeonLordUpgrade* candidate : m_kUpgrades)
        if (matches(candidate))
            return candidate;
    for (CDataSheet_DungeonLordUpgrade* candidate : others)
        if (matches(candidate))
            return candidate;
    return nullptr;
}

// Keeps the order of chosen. Here an upgrade is removed by its pointer, not by kind and group as
// in FindUpgradeIn. Neither argument may be m_kUpgrades itself, because it is emptied first.
void CProfile::SetUpgrades(const UpgradeSheetList& chosen, const UpgradeSheetList& removed)
{
    m_kUpgrades.Clear();
    for (CDataSheet_DungeonLordUpgrade* upgrade : chosen)
        if (removed.Find(upgrade) < 0)
            m_kUpgrades.Add(upgrade);
}

void CProfile::SetPackageCharacters(const PackageCharacterList& characters)
{
    m_kPackageCharacters = characters;
}

// The new record starts with the profile's lord colour, and its first entry with the team colour.
// It joins m_kCampaigns, so it is saved with the profile and deleted by it; the caller must not
// delete it.
CCampaignInfo* CProfile::CreateCampaign()
{
    auto* campaign = new CCampaignInfo(m_iLordColor);
    campaign->m_aEntries[0].m_iProfileValue = m_iTeamColor;
    m_pCurrentCampaign = campaign;
    m_kCampaigns.Add(campaign);
    return campaign;
}

// dungeonIndex counts from 1, so 1 reads entry 0 and kEntryCount the last one; anything outside,
// or no current campaign, gives an empty result. Null upgrades are skipped, so positions here need
// not match those in the entry.
std::vector<SAvatarAppearance> CProfile::GetAvatarDescriptions(int32_t dungeonIndex) const
{
    std::vector<SAvatarAppearance> descriptions;
    if (!m_pCurrentCampaign || dungeonIndex < 1 || dungeonIndex > CCampaignInfo::kEntryCount)
        return descriptions;
    for (const CDataSheet_DungeonLordUpgrade* upgrade :
         m_pCurrentCampaign->GetEntry(dungeonIndex - 1).m_kUpgrades)
    {
        if (!upgrade)
            continue;
        SAvatarAppearance& description = descriptions.emplace_back();
        description.m_pUpgrade = upgrade;
        if (const CDataSheet_Spell* spell = upgrade->Spell.Get())
            description.m_aSpells.Add(spell);
        description.m_pWeapon = upgrade->Weapon.Get();
    }
    return descriptions;
}

// Unlike ReadFrom, this lets go of the current record before reading, so after a refusal there is
// no current campaign at all.
bool CProfile::ReceiveCampaignInfo(const void* bytes, uint32_t length)
{
    DeleteCurrentIfOwned();
    auto* campaign = new CCampaignInfo();
    ZorRenderer::IOSTreamExistingMemory stream(const_cast<void*>(bytes), length, false, true);
    ZorRenderer::SerializationManager manager;
    if (!bytes || !manager.SerializeRoot(*campaign, &stream))
    {
        LogMessage(LOG_POS, "Campaign record refused: the received record is damaged");
        delete campaign;
        return false;
    }
    // The received record is not added to m_kCampaigns, so it is not saved with the profile. The
    // flag is what gets it deleted later.
    m_pCurrentCampaign = campaign;
    m_bOwnsCurrentCampaign = 1;
    return true;
}
} // namespace Gnar
