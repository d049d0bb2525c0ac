// CActorCrafter: what a player dungeon may build and produce. The tech tree: the packages of
// the clan's tree, the deck and the player's picks by kind (1 rooms, 2 equipment, traps, squad
// pets and potions, 3 characters, 4 cards) and tier (1 to 3), unlocked with tech points. The
// recipe lists by room type and recipe kind, the room availability flags and the potion
// recipes. The production queue of craft orders the rooms work through. Lockstep state; the
// notices and statistics go to the local player alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Utils/Array.h"
#include "Src/Database/SheetFields.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CCraft;
class CDataSheet;
class CDataSheet_Ingredients;
class CDataSheet_PackageCard;
class CDataSheet_PackageCharacter;
class CDataSheet_PackageEquipment;
class CDataSheet_PackagePotion;
class CDataSheet_PackageRoom;
class CDataSheet_PackageSquadPet;
class CDataSheet_PackageTrap;
class CDataSheet_TechTree;
class CDungeonEconomy;
class CNetManager;

// One package of the tree.
struct CTechPackage
{
    const CDataSheet* m_pPackage = nullptr;
    bool m_bUnlocked = false;
};

class CActorCrafter
{
public:
    static constexpr int kPackageKinds = 5; // kinds 1 to 4 are used
    static constexpr int kPackageTiers = 4; // tiers 1 to 3 are used
    static constexpr int kRoomTypes = 19;
    static constexpr int kRecipeTypes = 10;
    static constexpr int kPotionTypes = 4;
    static constexpr int kPrefixSize = 32;
    static constexpr int kRecipeNameSize = 48;
    static constexpr int32_t kKindRooms = 1;
    static constexpr int32_t kKindItems = 2;
    static constexpr int32_t kKindCharacters = 3;
    static constexpr int32_t kKindCards = 4;
    // The most orders a queue holds, entries a tier holds and recipes a list holds (a saved
    // count beyond them is refused).
    static constexpr int32_t kMaxOrders = 1024;
    static constexpr int32_t kMaxTierEntries = 8 * 512;
    static constexpr int32_t kMaxListRecipes = 8 * 512;
    // Profile keys of the distinct crafts counted.
    static constexpr int32_t kKeyFiends = 36;
    static constexpr int32_t kKeySoulless = 37;
    static constexpr int32_t kKeyItems = 39;
    // An upgrade's text holds at most 127 characters.
    static constexpr size_t kUpgradeMessageSize = 128;

    CActorCrafter();
    ~CActorCrafter();
    CActorCrafter(const CActorCrafter&) = delete;
    CActorCrafter& operator=(const CActorCrafter&) = delete;

    // The world the crafter lives in (set before Init, and again after reading a save).
    void SetSession(CActorSession* session) { m_pSession = session; }
    // Sets dungeon and clan, builds the tree and gives the tree's starting packages unmarked.
    void Init(int8_t dungeonIndex, int32_t clan);
    // The clan's tree, the deck of the dungeon's player and its two picks, all locked.
    void LoadTechTree();

    // Tech tree.
    // The unlock command's part once paid: marks the package and applies it by kind, then
    // "DeliverNoticePackageUnlocked" (dungeon). False when it was unlocked or is not there.
    bool UnlockPackage(int32_t tier, int32_t kind, int32_t column);
    // With mark, the package's tree entry is marked first (nothing more when it already is).
    void UnlockRoomPackage(const CDataSheet_PackageRoom* package, bool mark);
    void UnlockEquipmentPackage(const CDataSheet_PackageEquipment* package, bool mark);
    void UnlockCharacterPackage(const CDataSheet_PackageCharacter* package, bool mark);
    void UnlockTrapPackage(const CDataSheet_PackageTrap* package, bool mark);
    // Starts the card's function as a coroutine of the dungeon.
    void UnlockCardPackage(const CDataSheet_PackageCard* card);
    // The recipe at that place exists and the dungeon holds its ingredients (kinds 2 to 7).
    bool CanUnlockPackage(int32_t recipeKind, int32_t roomType, int32_t position) const;
    // Pays the ingredients for the kind; false (nothing paid) when they are short.
    bool PayForRecipe(int32_t recipeKind, const TSheetRecords<CDataSheet_Ingredients>& ingredients);

    // Recipe lists.
    // Allows the recipe "name" + the kind's suffix; true when it already was allowed.
    bool AllowCraft(int32_t kind, const char* name);
    // Removes the first occurrence among room types 1 to 18 (kinds 2, 3, 4, 5 and 9).
    void DisallowCraft(int32_t kind, const char* name);
    void AddSquadPetRecipes(const CDataSheet_PackageSquadPet* package);
    void AddPotionRecipes(const CDataSheet_PackagePotion* package);
    // The list and position of the first recipe of the kind making the product; false (the
    // outputs untouched) when none does.
    bool FindRecipeByProduct(int32_t kind, const CDataSheet* product, int32_t& roomType,
                             int32_t& position) const;
    // The recipe sheet of a kind by sheet id (kinds 7 and 8 look up potion recipes).
    static const CDataSheet* GetRecipeSheetById(int32_t kind, int32_t id);

    // Queue.
    bool AddCraft(int32_t roomType, uint16_t roomId, int32_t kind, int32_t recipeId, int32_t extraA,
                  int32_t extraB, int32_t extraC);
    bool IsCraftQueued(int32_t kind, int32_t recipeId, int32_t extraA, int32_t extraB, int32_t extraC) const;
    // The first waiting order of the room's type a room may take (a unit only below the
    // monster allowance), given to the room; null when none.
    CCraft* GetNextCraft(uint16_t roomId);
    // The order of the key is done.
    void RemoveCraft(int32_t key);
    // The cancel command: a waiting order of that id leaves the queue and is paid back.
    void CancelCraft(int16_t orderId);
    // The order of the key waits again.
    void ReleaseCraft(int32_t key);
    void SendCraftTimer(int32_t key, int32_t value, bool started);
    CCraft* FindCraft(int16_t orderId) const;
    // A room build whose request id is the key, or an order the room of that id produces.
    CCraft* FindCraftByKey(int32_t key) const;
    // The room build order of that request id, or null.
    CCraft* FindRoomBuild(int32_t requestId) const;
    void RefundIngredients(const CCraft& order);
    // The queue's image of an order of that kind and recipe: the product's image for units,
    // traps, squad pets and potions, a level image for armours and weapons.
    static std::string OrderIcon(int32_t kind, const CDataSheet* recipe);

    // Upgrades for the unit wheel (the local player's dungeon). Whether the unit may get the
    // armour (weapon) of that level, with the text that says so or why not.
    bool GetArmorUpgradeMessage(int32_t level, const CActorCharacter& character, std::string& out) const;
    bool GetWeaponUpgradeMessage(int32_t level, const CActorCharacter& character, std::string& out) const;
    // The room of the recipe making the unit's model of that level, nearest the unit, is
    // ordered to make it: action 3 (armour) or 4 (weapon) with the recipe's sheet id and the
    // unit. Nothing without such a level, recipe or active room.
    void OrderArmorUpgrade(const CActorCharacter& character, int32_t level, CNetManager& driver) const;
    void OrderWeaponUpgrade(const CActorCharacter& character, int32_t level, CNetManager& driver) const;

    // The saved record; reading rebuilds the tree (RestoreAfterRead) from the saved clan.
    void Serialize(ZorRenderer::Serializer s);
    // After a read, with the world: the tree rebuilt, the saved flags of entries whose package
    // is the same, the icons of the orders.
    void RestoreAfterRead(CActorSession* session);

    // Members.
    Common::TArray<CTechPackage*>* GetPackages(int32_t kind, int32_t tier);
    const Common::TArray<CTechPackage*>* GetPackages(int32_t kind, int32_t tier) const;
    const Common::TArray<const CDataSheet*>* GetRecipes(int32_t roomType, int32_t recipeKind) const;
    const Common::TArray<CCraft*>& GetCrafts() const { return m_aCrafts; }
    int8_t GetDungeon() const { return m_iDungeonIndex; }
    int32_t GetClan() const { return m_iClan; }
    const CDataSheet_TechTree* GetTechTree() const { return m_pTechTree; }
    int16_t GetNextCraftId() const { return m_iNextCraftId; }
    bool IsRoomAllowed(int32_t roomType) const;
    void SetRoomAllowed(int32_t roomType, bool allowed);
    bool IsTypelessEntryAllowed() const { return m_bTypelessEntryAllowed; }
    void SetTypelessEntryAllowed(bool allowed) { m_bTypelessEntryAllowed = allowed; }
    bool HasPackageLimitation() const { return m_bPackageLimitation; }
    const char* GetLimitationPrefix() const { return m_szLimitationPrefix; }
    // A prefix of at most 31 characters (false, nothing changed, for a longer one).
    bool SetPackageLimitation(const char* prefix);
    void RemovePackageLimitation();
    const CDataSheet* GetPotionRecipe(int32_t potionType) const;

private:
    struct SavedEntry
    {
        int32_t m_iSheetId = 0;
        bool m_bUnlocked = false;
    };

    void Clear();
    void AddPackage(int32_t kind, const CDataSheet* package, int32_t tier);
    // Marks the first entry of the package in its kind and tier; false when it already was.
    bool MarkPackage(int32_t kind, const CDataSheet* package, int32_t tier);
    void AppendRecipe(int32_t recipeKind, const CDataSheet* recipe, int32_t roomType);
    // Every recipe of a package's list, a null one skipped ("Recipe DataSheet is null").
    template <typename T> void AppendRecipes(int32_t recipeKind, const TSheetRefs<T>& recipes);
    void AddDeck();
    void AddPicks();
    CDungeonEconomy* Economy() const;
    bool IsLocal() const;
    bool IsLoadingSave() const;
    void Notify(int notice, int32_t value, int16_t orderId) const;
    // The ingredients of the order's recipe (null for a room build or a missing recipe).
    const TSheetRecords<CDataSheet_Ingredients>* Ingredients(int32_t kind, int32_t recipeId) const;
    void SetIcon(CCraft& order) const;
    void RecordDone(const CCraft& order) const;
    void CountDistinct(int32_t key, int32_t value, int stat) const;
    int32_t IndexOfKey(int32_t key) const;
    // The model (weapon) of that level as the local profile shows it, or null past the sheet's.
    const CDataSheet* UpgradeProduct(int32_t recipeKind, const CActorCharacter& character,
                                     int32_t level) const;
    bool FindUpgradeRecipe(int32_t recipeKind, const CActorCharacter& character, int32_t level,
                           int32_t& roomType, int32_t& position) const;
    bool GetUpgradeMessage(int32_t recipeKind, int32_t level, const CActorCharacter& character,
                           std::string& out) const;
    void OrderUpgrade(int32_t recipeKind, const CActorCharacter& character, int32_t level,
                      CNetManager& driver) const;
    // The sheet id of the recipe at that place, 0 without one.
    int32_t UpgradeRecipeId(int32_t roomType, int32_t recipeKind, int32_t position) const;
    void SerializeTree(ZorRenderer::Serializer& s);
    void SerializeRecipes(ZorRenderer::Serializer& s);
    void SerializePotionRecipes(ZorRenderer::Serializer& s);
    // Read orders whose recipe no sheet holds any more: "Saved datasheet not found", left out.
    void DropOrdersWithoutSheet(ZorRenderer::SerializationManager& manager);
    static void ForgetLeftOutOrders(void* orders);

    CActorSession* m_pSession = nullptr; // not owned
    // The saved members, in their order.
    int8_t m_iDungeonIndex = -1;
    const CDataSheet_TechTree* m_pTechTree = nullptr;
    Common::TArray<CTechPackage*> m_aPackages[kPackageKinds][kPackageTiers]; // owns the entries
    Common::TArray<const CDataSheet*> m_aRecipes[kRoomTypes][kRecipeTypes];
    bool m_abRoomAllowed[kRoomTypes] = {};
    bool m_bTypelessEntryAllowed = true;
    Common::TArray<CCraft*> m_aCrafts; // owned
    // Orders a read left out: the read still deletes them when it fails, the crafter after.
    std::vector<std::unique_ptr<CCraft>> m_aLeftOutOrders;
    int16_t m_iNextCraftId = 0;
    bool m_bPackageLimitation = false;
    char m_szLimitationPrefix[kPrefixSize] = {};
    int32_t m_iClan = -1;
    const CDataSheet* m_apPotionRecipes[kPotionTypes] = {};
    // Read from a save, applied once the tree is rebuilt.
    Common::TArray<SavedEntry> m_aSavedEntries[kPackageKinds][kPackageTiers];
};
} // namespace Gnar
