// The in-game achievements of a player dungeon and the game-event hub.
#include "Src/Actors/Dungeon/DungeonAchievements.h"

#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"

namespace Gnar
{
namespace
{
// The buffer of the completion label.
constexpr size_t kCompletionLabelSize = 512;
// Every fifth completion of a row brings the deck's extra tech points.
constexpr int32_t kExtraTechEvery = 5;
} // namespace

void CDungeonAchievements::Setup(CActorSession* session, int8_t dungeonIndex)
{
    m_pSession = session;
    m_iDungeonIndex = dungeonIndex;
}

void CDungeonAchievements::Init(int32_t clan)
{
    // The old records are deleted before the checks, so every early return below leaves empty
    // rows, and a repeated call does not double them.
    Clear();
    const CDataSheet_Scenario* scenario = m_pSession ? m_pSession->GetScenario() : nullptr;
    if (!scenario || scenario->Clans.Count() == 0)
        return;
    // With three clans, clan 2 takes entry 2, while clan 3 and clan -1 both take entry 0.
    const int32_t position = clan >= 0 && clan < scenario->Clans.Count() ? clan : 0;
    const CDataSheet_Clan* entry = scenario->Clans.GetAt(position);
    const CDataSheet_AchievementList* list = entry ? entry->Achievements.Get() : nullptr;
    if (!list)
        return;
    for (int32_t k = 0; k < kClasses; ++k)
    {
        const TSheetRecords<CDataSheet_Achievement>* row = list->GetRow(k);
        // A missing row is tested in the loop condition and simply adds no records.
        for (int32_t i = 0; row && i < row->Count(); ++i)
            AddProgress(k, row->GetAt(i));
    }
}

bool CDungeonAchievements::AddProgress(int32_t achievementClass, const CDataSheet_Achievement* achievement)
{
    // Null achievements are refused here, which is why OnEvent and Complete can dereference the
    // record's achievement without a check.
    if (achievementClass < 0 || achievementClass >= kClasses || !achievement)
        return false;
    m_aRows[achievementClass].Add(new CAchievementProgress(achievement));
    return true;
}

void CDungeonAchievements::OnEvent(int32_t achievementClass, int32_t eventType, int32_t amount, uint32_t key,
                                   int32_t filter)
{
    if (achievementClass < 0 || achievementClass >= kClasses)
        return;
    for (CAchievementProgress* progress : m_aRows[achievementClass])
    {
        const CDataSheet_Achievement& achievement = *progress->m_pAchievement;
        // A finished record takes no further events, so it cannot complete, or pay out, a second
        // time.
        if (achievement.Type != eventType || progress->m_bDone || achievement.Param != filter)
            continue;
        if (achievement.Distinct)
        {
            if (progress->m_aKeys.Find(key) >= 0)
                continue;
            // The key is stored before the amount is added, so a later event with the same key is
            // passed over whatever its amount.
            progress->m_aKeys.Add(key);
        }
        // The sum is made unsigned because signed overflow is undefined; an overflowing total
        // wraps instead.
        progress->m_iValue = int32_t(uint32_t(progress->m_iValue) + uint32_t(amount));
        if (progress->m_iValue >= achievement.Count)
            Complete(achievementClass, *progress);
    }
}

void CDungeonAchievements::Complete(int32_t achievementClass, CAchievementProgress& progress)
{
    // Only a player dungeon has the economy used here. Without one the completion is still counted
    // and marked, but no points are paid.
    CActorPlayerDungeon* dungeon =
        m_pSession ? dynamic_cast<CActorPlayerDungeon*>(m_pSession->GetDungeon(m_iDungeonIndex)) : nullptr;
    CDungeonEconomy* economy = dungeon ? &dungeon->GetEconomy() : nullptr;
    // The count runs downwards and is changed before the test: the first completion gives -1, and
    // -1 % 5 is -1, so no extra. The fifth gives -5, and -5 % 5 is 0, so the extra is due. Each
    // class keeps its own count.
    m_aiCompletions[achievementClass] -= 1;
    if (economy && m_aiCompletions[achievementClass] % kExtraTechEvery == 0)
        if (const int32_t extra = economy->GetCardModifier(CardExtraTechOnDeck); extra != 0)
            economy->AlterTechPoints(extra, false);
    progress.m_bDone = true;
    // Only the label depends on which dungeon is local. The tech points are granted outside this
    // branch, so every machine in lockstep changes the economy alike.
    if (m_pSession && m_iDungeonIndex == m_pSession->GetLocalDungeonIndex())
    {
        ISessionHost& host = m_pSession->GetHost();
        const char* name = progress.m_pAchievement->Name.Get();
        const std::string label =
            host.FormatText("message:gamealert.description_0", name ? name : "", kCompletionLabelSize);
        host.AddEventLabel(label.c_str(), kEventColour, 0, nullptr, false);
    }
    if (economy)
        economy->AlterTechPoints(1, false);
}

void CDungeonAchievements::Clear()
{
    for (Common::TArray<CAchievementProgress*>& row : m_aRows)
    {
        for (CAchievementProgress* progress : row)
            delete progress;
        row.Clear();
    }
}

const Common::TArray<CAchievementProgress*>& CDungeonAchievements::GetRow(int32_t achievementClass) const
{
    // The reference returned for a bad class needs an object that outlives the call, hence the
    // static empty list.
    static const Common::TArray<CAchievementProgress*> s_none;
    return achievementClass >= 0 && achievementClass < kClasses ? m_aRows[achievementClass] : s_none;
}

int32_t CDungeonAchievements::GetCompletions(int32_t achievementClass) const
{
    return achievementClass >= 0 && achievementClass < kClasses ? m_aiCompletions[achievementClass] : 0;
}

void CDungeonAchievements::Serialize(ZorRenderer::Serializer s, int32_t clan)
{
    s.SerializeByte(&m_iDungeonIndex);
    s.SerializeInteger(&clan);
    if (s.HasFailed())
        return;
    // A read rebuilds the records from the sheets, and only their progress comes from the save.
    // Setup must have run before, as Init finds the scenario through the session.
    if (s.IsReading())
        Init(clan);
    for (int32_t k = 0; k < kClasses && !s.HasFailed(); ++k)
    {
        s.SerializeInteger(&m_aiCompletions[k]);
        int32_t count = m_aRows[k].Count();
        s.SerializeInteger(&count);
        // The records carry no achievement id and are matched by position alone, so differing
        // counts would misalign everything read after them.
        if (s.IsReading() && count != m_aRows[k].Count())
            return s.Fail("achievement rows do not match the clan's list");
        for (CAchievementProgress* progress : m_aRows[k])
        {
            s.SerializeInteger(&progress->m_iValue);
            s.SerializeBool(&progress->m_bDone);
            int32_t keys = progress->m_aKeys.Count();
            s.SerializeInteger(&keys);
            // The key count from a save is checked before the loop below grows the array by it.
            if (s.HasFailed() || (s.IsReading() && !s.GetManager().CheckCount(keys, 4, sizeof(uint32_t))))
                return;
            if (s.IsReading())
            {
                progress->m_aKeys.Clear();
                // Zeros make room for the saved keys, so that one loop below serves both reading
                // and writing.
                for (int32_t i = 0; i < keys; ++i)
                    progress->m_aKeys.Add(0u);
            }
            for (uint32_t& key : progress->m_aKeys)
                s.SerializeUInt(&key);
        }
    }
}

void RecordGameEvent(CActorSession& session, int32_t achievementClass, int32_t eventType, int8_t dungeon,
                     int32_t amount, uint32_t key, int32_t filter)
{
    ISessionHost& host = session.GetHost();
    // Events raised while a save loads are dropped, because the progress they would add is
    // restored by Serialize.
    if (host.IsLoadingSave())
        return;
    session.Trace("RecordGameEvent", static_cast<float>(eventType));
    // Class -1 skips the achievements only; the host below still hears of the event if the dungeon
    // is the local one.
    if (achievementClass != -1)
        if (const CActorDungeon* owner = session.GetDungeon(dungeon))
            if (CDungeonAchievements* achievements = owner->GetAchievements())
                achievements->OnEvent(achievementClass, eventType, amount, key, filter);
    if (dungeon == session.GetLocalDungeonIndex())
        host.OnGameEvent(eventType, amount, int32_t(key), filter);
}
} // namespace Gnar
