// CCampaignInfo: the record that carries a campaign from one scenario to the next: per player
// dungeon the lord's colour, experience, level, unspent upgrade points, bought upgrades and
// completed quests, and the inter-scenario values the scripts keep. Saved with the profile and
// sent by the host to joining players, so its reader takes outside input.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "Common/Utils/Pair.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CDataSheet_DungeonLordUpgrade;

// The tags of the saved record.
enum ECampaignInfo : int32_t
{
    CampaignInfo_ColorIndex = 0,
    CampaignInfo_UpgradePoints = 1,
    CampaignInfo_Experience = 2,
    CampaignInfo_Level = 3,
    CampaignInfo_Upgrades = 4,
    CampaignInfo_CompletedQuests = 5,
    CampaignInfo_CampaignValue = 6,
    CampaignInfo_Entry = 7,
    CampaignInfo_InterScenarioData = 8,
    CampaignInfo_End = 9,
    CampaignInfo_CreationStamp = 10,
    CampaignInfo_CreationTime = 11,
    CampaignInfo_ScenarioUpgrades = 12,
    CampaignInfo_CampaignFlag = 13,
    CampaignInfo_ProfileValue = 14,
    CampaignInfo_Skip = -1,
};

// The script keys of the inter-scenario values.
enum EInterScenarioData : int32_t
{
    InterScenario_Chapter1Ended = 200,
    InterScenario_Chapter2Ended = 201,
    InterScenario_Chapter3Ended = 202,
    InterScenario_Chapter4Ended = 203,
    InterScenario_AdvisorChosen = 204,
};

using UpgradeList = Common::TArray<CDataSheet_DungeonLordUpgrade*>;

// The upgrades bought for one scenario, by the CRC-32 of the scenario sheet's name.
struct CScenarioUpgrades
{
    int32_t m_iScenarioKey = 0;
    UpgradeList m_kUpgrades;
};

// One player dungeon's part of the record (entry k - 1 for dungeon k).
struct CCampaignPlayerEntry
{
    int32_t m_iColorIndex = -1;
    int32_t m_iProfileValue = -1;
    int32_t m_iUpgradePoints = 0;
    int32_t m_iExperience = 0;
    int32_t m_iLevel = 0;
    UpgradeList m_kUpgrades;
    Common::TArray<Common::CPair<unsigned int, int>> m_kCompletedQuests; // {CRC-32 of the quest name, value}
    Common::TArray<CScenarioUpgrades> m_kScenarioUpgrades;
};

class CCampaignInfo
{
public:
    static constexpr int kEntryCount = 4;

    // The first entry takes the given colour index; the others -1.
    explicit CCampaignInfo(int32_t firstColorIndex = -1);
    ~CCampaignInfo();
    CCampaignInfo(const CCampaignInfo&) = delete;
    CCampaignInfo& operator=(const CCampaignInfo&) = delete;

    // The value kept under key; -1 when there is none.
    int32_t GetInterScenarioData(int32_t key) const;
    void SetInterScenarioData(int32_t key, int32_t value) { m_kInterScenarioData.Set(key, value); }

    // Writes the tagged record, or reads one into a newly constructed record. Reading checks
    // every count against the stream's rest, ignores entry tags before the first entry and
    // after the fourth, and fails when the stream ends before the end tag.
    void Serialize(ZorRenderer::Serializer serializer);

    CCampaignPlayerEntry& GetEntry(int index);
    const CCampaignPlayerEntry& GetEntry(int index) const
    {
        return const_cast<CCampaignInfo*>(this)->GetEntry(index);
    }

    CCampaignPlayerEntry m_aEntries[kEntryCount];
    int32_t m_iCampaignValue = 0;
    Common::TMap<int32_t, int32_t> m_kInterScenarioData;
    uint64_t m_uCreationStamp = 0; // milliseconds of the program's clock at construction
    int64_t m_iCreationTime = 0;   // calendar time at construction
    bool m_bCampaign = false;

private:
    void Write(ZorRenderer::Serializer& serializer);
    void Read(ZorRenderer::Serializer& serializer);
    static void TransferEntryField(ZorRenderer::Serializer& serializer, int32_t tag,
                                   CCampaignPlayerEntry& entry);
};
} // namespace Gnar
