// CActorCrafter: a player dungeon's crafting and tech tree: the package lists by package kind
// and tier, the recipe lists by craft list and recipe type, and the queue of craft orders that
// the rooms work through (a room build is an order of kind Room whose first further integer is
// its build request id). Lockstep state; the notices go to the local player alone.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CDataSheet;

class CActorCrafter
{
public:
    static constexpr int kPackageKinds = 5; // kinds 1 to 4 are used
    static constexpr int kPackageTiers = 4;
    static constexpr int kCraftLists = 4;
    static constexpr int kRecipeTypes = 10;
    static constexpr int32_t kKindRoomBuild = 1;
    static constexpr int32_t kKindCharacter = 2;
    static constexpr int32_t kKindScenarioCraft = 9;
    // The most orders a queue holds (a saved count beyond it is refused).
    static constexpr int32_t kMaxOrders = 1024;
    // The notices of a craft order: queued, its timer started, stopped or the order released,
    // done or cancelled.
    static constexpr int kNoticeQueued = 27;
    static constexpr int kNoticeProgressOn = 28;
    static constexpr int kNoticeProgressOff = 29;
    static constexpr int kNoticeRemoved = 30;

    struct SPackageEntry
    {
        const CDataSheet* m_pPackage = nullptr;
        bool m_bUnlocked = false;
    };
    struct SCraftOrder
    {
        uint16_t m_uId = 0;
        // The room type of the rooms that may make it.
        int32_t m_iRoomType = 0;
        // The room working on it, 0 while it waits.
        uint16_t m_uRoom = 0;
        int32_t m_iKind = 0;
        int32_t m_iRecipeId = 0;
        // The three further integers: for a room build its request id, then 1 once its timer
        // started.
        int32_t m_aiExtra[3] = {};
        bool m_bInProgress = false;
    };

    CActorCrafter() = default;
    ~CActorCrafter();
    CActorCrafter(const CActorCrafter&) = delete;
    CActorCrafter& operator=(const CActorCrafter&) = delete;

    // Set-up for a dungeon of the world (which notices go through) and its style.
    void Setup(CActorSession* session, int8_t dungeon, int32_t style);
    // Dungeon, style, the next craft id, then the queued orders, their count first.
    void Serialize(ZorRenderer::Serializer s);

    // Queues an order with the next order id, given at once to the room when the room works on
    // no other order; for the local player notice 27 (none for a scenario craft). False ("switch
    // not in case AddCraft") for a kind outside 1..9. The ingredients are not paid yet.
    bool AddCraft(int32_t roomType, uint16_t roomId, int32_t kind, int32_t recipeId, int32_t extraA,
                  int32_t extraB, int32_t extraC);
    // The first waiting order of the room type that is no room build: given to the room.
    const SCraftOrder* GetNextCraft(uint16_t roomId, int32_t roomType);
    // Cancels the order with that craft id; false when there is none.
    bool CancelCraft(uint16_t craftId);
    // Removes the order of the craft key ("Should not be here index to remove not in vecCrafts."
    // when none matches); for the local player notice 30. False when none matched.
    bool RemoveCraft(int32_t key);
    // The order of the key waits again (no room); for the local player notice 29. False when
    // none matched.
    bool ReleaseCraft(int32_t key);
    // Starts or stops the timer of the order of the key; a room build that starts keeps 1 as its
    // second further integer. For the local player notice 28 or 29 with the value.
    void SendCraftTimer(int32_t key, int32_t value, bool started);
    // Marks the package at (kind, tier, entry) unlocked ("Package has already been unlocked"
    // when it is) and tells the scripts "DeliverNoticePackageUnlocked"; false when nothing changed.
    bool UnlockPackage(int32_t kind, int32_t tier, int32_t entry);

    // The package list of a kind and tier (the crafter owns its entries); null outside the table.
    Common::TArray<SPackageEntry*>* GetPackages(int32_t kind, int32_t tier);
    // The recipe list of a craft list and recipe type; null outside the table.
    Common::TArray<const CDataSheet*>* GetRecipes(int32_t craftList, int32_t recipeType);
    const Common::TArray<SCraftOrder>& GetOrders() const { return m_aOrders; }
    // The room build order of that request id, or null.
    const SCraftOrder* FindOrderByRequest(int32_t requestId) const;
    // The order of a craft key: a room build whose request id is the key, or any order the room
    // of that id works on; the first in queue order, or null.
    const SCraftOrder* FindOrderByKey(int32_t key) const;
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetStyle() const { return m_iStyle; }

private:
    int32_t FindOrderIndex(int32_t requestId, bool roomBuildOnly) const;
    int32_t FindKeyIndex(int32_t key) const;
    // The notice for the local player's dungeon only.
    void Notify(int notice, int32_t value, uint16_t orderId) const;

    CActorSession* m_pSession = nullptr; // not owned
    int8_t m_iDungeon = -1;
    int32_t m_iStyle = 0;
    uint16_t m_uNextCraftId = 1;
    Common::TArray<SPackageEntry*> m_aPackages[kPackageKinds][kPackageTiers]; // owns the entries
    Common::TArray<const CDataSheet*> m_aRecipes[kCraftLists][kRecipeTypes];
    Common::TArray<SCraftOrder> m_aOrders;
};
} // namespace Gnar
