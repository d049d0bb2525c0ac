// CActorCrafter: a player dungeon's crafting and tech tree: the package lists by package kind
// and tier, the recipe lists by craft list and recipe type, and the queue of craft orders
// (a room build is an order of kind 1 that keeps its request id). Lockstep state.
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
    // The most orders a queue holds (a saved count beyond it is refused).
    static constexpr int32_t kMaxOrders = 1024;
    // The notices of a craft order that starts or stops making progress.
    static constexpr int kNoticeProgressOn = 28;
    static constexpr int kNoticeProgressOff = 29;

    struct SPackageEntry
    {
        const CDataSheet* m_pPackage = nullptr;
        bool m_bUnlocked = false;
    };
    struct SCraftOrder
    {
        uint16_t m_uId = 0;
        int32_t m_iValue = 0;
        int32_t m_iSlot = 0;
        int32_t m_iKind = 0;
        int32_t m_iSheetId = 0;
        int32_t m_iRequestId = 0;
        int32_t m_aiExtra[2] = {};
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

    // Queues an order; kind 1 (a room build) takes no ingredients. False when the kind is
    // outside 1..4.
    bool AddCraft(int32_t value, int32_t slot, int32_t kind, int32_t sheetId, int32_t requestId,
                  int32_t extra, int32_t secondExtra);
    // Cancels the order with that craft id; false when there is none.
    bool CancelCraft(uint16_t craftId);
    // Removes the order of that request id; false when there is none.
    bool RemoveCraft(int32_t requestId);
    // The progress of the kind-1 order of that request id: flag 1 in progress, 0 stopped; for the
    // local player's dungeon notice 28 or 29 with the seconds.
    void OnProgress(int32_t requestId, int32_t seconds, int32_t flag);
    // Marks the package at (kind, tier, entry) unlocked ("Package has already been unlocked"
    // when it is) and tells the scripts "DeliverNoticePackageUnlocked"; false when nothing changed.
    bool UnlockPackage(int32_t kind, int32_t tier, int32_t entry);

    // The package list of a kind and tier (the crafter owns its entries); null outside the table.
    Common::TArray<SPackageEntry*>* GetPackages(int32_t kind, int32_t tier);
    // The recipe list of a craft list and recipe type; null outside the table.
    Common::TArray<const CDataSheet*>* GetRecipes(int32_t craftList, int32_t recipeType);
    const Common::TArray<SCraftOrder>& GetOrders() const { return m_aOrders; }
    // The kind-1 order of that request id, or null.
    const SCraftOrder* FindOrderByRequest(int32_t requestId) const;
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetStyle() const { return m_iStyle; }

private:
    int32_t FindOrderIndex(int32_t requestId, bool roomBuildOnly) const;

    CActorSession* m_pSession = nullptr; // not owned
    int8_t m_iDungeon = -1;
    int32_t m_iStyle = 0;
    uint16_t m_uNextCraftId = 1;
    Common::TArray<SPackageEntry*> m_aPackages[kPackageKinds][kPackageTiers]; // owns the entries
    Common::TArray<const CDataSheet*> m_aRecipes[kCraftLists][kRecipeTypes];
    Common::TArray<SCraftOrder> m_aOrders;
};
} // namespace Gnar
