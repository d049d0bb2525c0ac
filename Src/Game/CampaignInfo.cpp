// The campaign record: construction, the inter-scenario values and the tagged save format.
#include "Src/Game/CampaignInfo.h"

#include <ctime>

#include "Common/Assert.h"
#include "Common/Clock.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Game/SheetNameField.h"

namespace Gnar
{
namespace
{
// Builds a campaign record and moves it to or from a stream as a run of integer tags, each
// followed by its value if it has one. Serialize picks Write or Read; both pass an entry's fields
// through TransferEntryField, except that Read takes completed quests itself. The two Transfer
// helpers work in both directions, the serializer's mode deciding whether a list is filled or
// sent. No length follows a tag, so the reader must know each tag's payload to find the next one,
// and a tag added to Write needs a case in Read.
void TransferUpgradeNames(ZorRenderer::Serializer& serializer, UpgradeList& upgrades)
{
    int32_t count = upgrades.Count();
    serializer.SerializeInteger(&count);
    // The count may come from outside, so it is checked before Reserve and the loop use it.
    if (serializer.HasFailed() || !CheckSheetNameCount(serializer, count))
        return;
    if (serializer.IsReading())
    {
        // Clearing first means that a second upgrades tag for the same entry replaces the first
        // list instead of adding to it.
        upgrades.Clear();
        upgrades.Reserve(count);
    }
    DataSheetManager* sheets = DataSheetManager::GetActive();
    for (int32_t i = 0; i < count && !serializer.HasFailed(); ++i)
    {
        // When reading there is no element i yet, so the call starts from null and its result is
        // appended below.
        CDataSheet_DungeonLordUpgrade* upgrade = serializer.IsReading() ? nullptr : upgrades[i];
        SerializeSheetName(serializer, sheets, upgrade);
        if (serializer.IsReading())
            upgrades.Add(upgrade);
    }
}

// Moves the per-scenario lists as a count, then a key and a list of upgrade names for each.
// Reading appends to the lists already there.
void TransferScenarioUpgrades(ZorRenderer::Serializer& serializer, Common::TArray<CScenarioUpgrades>& lists)
{
    int32_t count = lists.Count();
    serializer.SerializeInteger(&count);
    // Each list takes at least its key and its count.
    if (serializer.HasFailed() ||
        (serializer.IsReading() && !serializer.GetManager().CheckCount(count, 8, sizeof(CScenarioUpgrades))))
        return;
    for (int32_t i = 0; i < count && !serializer.HasFailed(); ++i)
    {
        CScenarioUpgrades read;
        // One body serves both directions: reading fills a local list, writing uses the stored one
        // in place.
        CScenarioUpgrades& list = serializer.IsReading() ? read : lists[i];
        serializer.SerializeInteger(&list.m_iScenarioKey);
        TransferUpgradeNames(serializer, list.m_kUpgrades);
        // A list cut short by a failure is dropped, so only fully read ones are kept.
        if (serializer.IsReading() && !serializer.HasFailed())
            lists.Add(read);
    }
}

// Reads and drops an array of quest pairs: its count, its buffer id and the pairs.
void SkipQuestPairs(ZorRenderer::Serializer& serializer)
{
    ZorRenderer::SerializationManager& manager = serializer.GetManager();
    int32_t count = 0;
    int64_t id = 0;
    // An id of 0 means that no pairs follow, so nothing more may be read here.
    if (!manager.TransferContainerHead(&count, &id, false, 8, 8) || id == 0)
        return;
    for (int32_t i = 0; i < count && !manager.HasFailed(); ++i)
    {
        // A pair is two 32-bit values, so one 64-bit read steps over it.
        uint64_t pair = 0;
        manager.TransferValue(&pair);
    }
}

void ShrinkEntry(CCampaignPlayerEntry& entry)
{
    entry.m_kUpgrades.ShrinkToFit();
    entry.m_kCompletedQuests.ShrinkToFit();
    // The inner lists are trimmed as well as the array that holds them.
    for (CScenarioUpgrades& list : entry.m_kScenarioUpgrades)
        list.m_kUpgrades.ShrinkToFit();
    entry.m_kScenarioUpgrades.ShrinkToFit();
}
} // namespace

CCampaignInfo::CCampaignInfo(int32_t firstColorIndex)
    : m_uCreationStamp(Common::GetTimeMs()), m_iCreationTime(static_cast<int64_t>(std::time(nullptr)))
{
    m_aEntries[0].m_iColorIndex = firstColorIndex;
}

CCampaignInfo::~CCampaignInfo() = default;

// A stored -1 looks the same to the caller as a missing key.
int32_t CCampaignInfo::GetInterScenarioData(int32_t key) const
{
    const int32_t* value = m_kInterScenarioData.Count() == 0 ? nullptr : m_kInterScenarioData.Find(key);
    return value ? *value : -1;
}

// An index outside 0 to 3 asserts and yields a shared dummy. The dummy is reset on each such call,
// so values written to it are lost, and a reference kept from an earlier bad call sees them wiped.
CCampaignPlayerEntry& CCampaignInfo::GetEntry(int index)
{
    if (index >= 0 && index < kEntryCount)
        return m_aEntries[index];
    Common::ShowAssert("TArray Index out of range");
    static CCampaignPlayerEntry s_dummy;
    s_dummy = CCampaignPlayerEntry();
    return s_dummy;
}

void CCampaignInfo::Serialize(ZorRenderer::Serializer serializer)
{
    if (serializer.IsReading())
        Read(serializer);
    else
        Write(serializer);
}

// Moves the value of one tag, without the tag itself. The completed quests case serves Write only,
// since Read must first check for duplicates.
void CCampaignInfo::TransferEntryField(ZorRenderer::Serializer& serializer, int32_t tag,
                                       CCampaignPlayerEntry& entry)
{
    switch (tag)
    {
    case CampaignInfo_ColorIndex:
        serializer.SerializeInteger(&entry.m_iColorIndex);
        break;
    case CampaignInfo_ProfileValue:
        serializer.SerializeInteger(&entry.m_iProfileValue);
        break;
    case CampaignInfo_UpgradePoints:
        serializer.SerializeInteger(&entry.m_iUpgradePoints);
        break;
    case CampaignInfo_Experience:
        serializer.SerializeInteger(&entry.m_iExperience);
        break;
    case CampaignInfo_Level:
        serializer.SerializeInteger(&entry.m_iLevel);
        break;
    case CampaignInfo_Upgrades:
        TransferUpgradeNames(serializer, entry.m_kUpgrades);
        break;
    case CampaignInfo_ScenarioUpgrades:
        TransferScenarioUpgrades(serializer, entry.m_kScenarioUpgrades);
        break;
    case CampaignInfo_CompletedQuests:
        serializer.SerializeArray(entry.m_kCompletedQuests);
        break;
    // The entry tag lands here when writing: it has no value and only marks where an entry starts.
    default:
        break;
    }
}

void CCampaignInfo::Write(ZorRenderer::Serializer& serializer)
{
    // The entry tag must stay first, because Read applies the field tags after it to the entry it
    // opens.
    static constexpr int32_t kEntryTags[] = {
        CampaignInfo_Entry,         CampaignInfo_ColorIndex,       CampaignInfo_ProfileValue,
        CampaignInfo_UpgradePoints, CampaignInfo_Experience,       CampaignInfo_Level,
        CampaignInfo_Upgrades,      CampaignInfo_ScenarioUpgrades, CampaignInfo_CompletedQuests};
    for (CCampaignPlayerEntry& entry : m_aEntries)
    {
        // The loop copies the tag because SerializeInteger takes a pointer to a non-const value.
        for (int32_t tag : kEntryTags)
        {
            serializer.SerializeInteger(&tag);
            TransferEntryField(serializer, tag, entry);
        }
    }
    int32_t tag = CampaignInfo_CampaignValue;
    serializer.SerializeInteger(&tag);
    serializer.SerializeInteger(&m_iCampaignValue);
    tag = CampaignInfo_InterScenarioData;
    serializer.SerializeInteger(&tag);
    serializer.SerializeMap(m_kInterScenarioData);
    tag = CampaignInfo_CreationStamp;
    serializer.SerializeInteger(&tag);
    serializer.SerializeInt64(&m_uCreationStamp);
    tag = CampaignInfo_CreationTime;
    serializer.SerializeInteger(&tag);
    serializer.SerializeInt64(&m_iCreationTime);
    tag = CampaignInfo_CampaignFlag;
    serializer.SerializeInteger(&tag);
    serializer.SerializeBool(&m_bCampaign);
    tag = CampaignInfo_End;
    serializer.SerializeInteger(&tag);
}

// Loops over tags until the end tag, which is the only successful way out. A failure returns at
// once and leaves the fields read so far in the record.
void CCampaignInfo::Read(ZorRenderer::Serializer& serializer)
{
    // A stream without the campaign flag tag thus reads as false.
    m_bCampaign = false;
    // Entry tags with no entry to apply to (before the first entry tag, after the fourth) are
    // read into this scratch entry and dropped; their quest pairs are skipped, because what the
    // serializer makes must live until its run ends. An array given twice for one field is
    // refused for the same reason.
    CCampaignPlayerEntry scratch;
    CCampaignPlayerEntry* open = nullptr;
    int opened = 0;
    // One bit per entry: the third entry has index 2 and uses bit value 4.
    uint32_t questsRead = 0;
    bool mapRead = false;
    for (;;)
    {
        int32_t tag = CampaignInfo_End;
        serializer.SerializeInteger(&tag);
        // This test must come before the switch, since tag starts out as the end tag and a failed
        // read could otherwise pass for a proper end.
        if (serializer.HasFailed())
            return; // the stream ended before the end tag
        switch (tag)
        {
        case CampaignInfo_End:
            for (CCampaignPlayerEntry& entry : m_aEntries)
                ShrinkEntry(entry);
            return;
        case CampaignInfo_Skip:
            break;
        case CampaignInfo_Entry:
            // Entries are filled in stream order. A fifth entry tag finds opened at 4 and sets
            // open to null, so the fields after it are dropped.
            open = opened < kEntryCount ? &m_aEntries[opened] : nullptr;
            ++opened;
            break;
        case CampaignInfo_CompletedQuests:
            if (!open)
            {
                SkipQuestPairs(serializer);
                break;
            }
            if (questsRead & (1u << (open - m_aEntries)))
            {
                serializer.Fail("completed quests given twice for one entry");
                return;
            }
            questsRead |= 1u << (open - m_aEntries);
            serializer.SerializeArray(open->m_kCompletedQuests);
            break;
        case CampaignInfo_ColorIndex:
        case CampaignInfo_ProfileValue:
        case CampaignInfo_UpgradePoints:
        case CampaignInfo_Experience:
        case CampaignInfo_Level:
        case CampaignInfo_Upgrades:
        case CampaignInfo_ScenarioUpgrades:
            // The scratch entry is emptied before each stray field, so repeated scenario lists,
            // which append, do not pile up in it.
            if (!open)
                scratch = CCampaignPlayerEntry();
            TransferEntryField(serializer, tag, open ? *open : scratch);
            break;
        case CampaignInfo_CampaignValue:
            serializer.SerializeInteger(&m_iCampaignValue);
            break;
        case CampaignInfo_InterScenarioData:
            if (mapRead)
            {
                serializer.Fail("inter-scenario data given twice");
                return;
            }
            mapRead = true;
            serializer.SerializeMap(m_kInterScenarioData);
            break;
        case CampaignInfo_CreationStamp:
            serializer.SerializeInt64(&m_uCreationStamp);
            break;
        case CampaignInfo_CreationTime:
            serializer.SerializeInt64(&m_iCreationTime);
            break;
        case CampaignInfo_CampaignFlag:
            serializer.SerializeBool(&m_bCampaign);
            break;
        default:
            Common::ShowAssert("ECampaignInfo not in switch");
            break;
        }
        if (serializer.HasFailed())
            return;
    }
}
} // namespace Gnar
