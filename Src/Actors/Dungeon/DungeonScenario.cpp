// The scenario state: dialogs, the wait for a click, the build restriction, the quests and the
// quest script, and their saved record.
#include "Src/Actors/Dungeon/DungeonScenario.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Gfx/Decal.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "ZorGui/System.h"
#include "ZorRenderer/Link.h"

namespace Gnar
{
namespace
{
// The timed dialog and the coroutine it holds, after the GUI record: a game saved while a
// dialog waits ends it at the same step once read (its text and voice are not kept).
void SerializeDialogWait(ZorRenderer::Serializer& s, float& timer, bool& active, int32_t& coroutine)
{
    s.SerializeFloat(&timer);
    s.SerializeBool(&active);
    s.SerializeInteger(&coroutine);
    if (!s.IsReading() || s.HasFailed())
        return;
    // The test for a finite value is needed because NaN passes the comparison with 0. The fields
    // are reset before the failure is reported, so a scenario left behind has no running timer and
    // waits for no coroutine.
    if (!std::isfinite(timer) || timer < 0.0f || coroutine < CDungeonScenario::kNone)
    {
        timer = 0.0f;
        active = false;
        coroutine = CDungeonScenario::kNone;
        s.Fail("a scenario's dialog timer or waiting coroutine is out of range");
    }
}

// A quest entry on the stream: its key and its object reference.
constexpr uint64_t kQuestEntryBytes = 12;

// The localized text of a key, the key itself without one.
const char* LocalizedText(const char* key)
{
    ZorGui::System* gui = ZorGui::System::GetInstance();
    const char* text = gui ? gui->GetStringTable().GetText(key) : nullptr;
    return text ? text : key;
}
} // namespace

CDungeonScenario::~CDungeonScenario()
{
    StopQuestScript();
    Clear();
}

bool CDungeonScenario::IsLocal() const
{
    // False without a session, which is why callers may use m_pSession directly after a true
    // result.
    return m_pSession && m_pSession->GetLocalDungeonIndex() == m_iDungeon;
}

void CDungeonScenario::Step(float stepMs)
{
    if (m_pSession)
        m_pSession->Trace("Scenario::Step", stepMs);
    // The quest script runs before the timer is counted down, so a dialog it starts during this
    // step already loses the step's time.
    if (m_pQuestCoroutine)
        m_pQuestCoroutine->Update(&stepMs);
    if (!(m_fDialogTimer > 0.0f))
        return;
    // The timer holds seconds and the step milliseconds: a dialog of 2 seconds ends after about 40
    // steps of 50 ms. At 0 or below it ends, and a timer at rest is turned away by the test above.
    m_fDialogTimer -= stepMs * 0.001f;
    if (m_fDialogTimer <= 0.0f)
        EndDialog();
}

void CDungeonScenario::Clear()
{
    DeleteDecal();
    DeleteQuests();
}

void CDungeonScenario::DeleteQuests()
{
    delete m_pMainQuest;
    m_pMainQuest = nullptr;
    // The map holds plain pointers, so the quests are deleted before the entries are cleared.
    for (auto& entry : m_kSubQuests)
        delete entry.value;
    m_kSubQuests.Clear();
}

void CDungeonScenario::DeleteDecal()
{
    delete m_pRestrictionDecal;
    m_pRestrictionDecal = nullptr;
}

// Dialogs -------------------------------------------------------------------------------------

template <typename Visit> void CDungeonScenario::ForEachPlayerScenario(Visit visit) const
{
    if (!m_pSession)
        return;
    // Players are numbered from 1 up to and including the player count. A dungeon of another kind,
    // or one without a scenario, is skipped.
    for (int32_t player = 1; player <= m_pSession->GetPlayerCount(); ++player)
    {
        const CActorDungeon* dungeon = m_pSession->GetDungeon(player);
        const auto* owner = dynamic_cast<const CActorPlayerDungeon*>(dungeon);
        if (CDungeonScenario* scenario = owner ? owner->GetScenario() : nullptr)
            visit(*scenario);
    }
}

void CDungeonScenario::ShowDialog(const char* key, const ZorGui::TextFormat::Argument* values, size_t count,
                                  int32_t voice, const char* talker)
{
    const char* text = LocalizedText(key ? key : "");
    if (values && count > 0)
    {
        // Through the typed formatter: a conversion in a text never reads past the values.
        const std::string formatted = ZorGui::TextFormat::Format(text, values, count);
        // The formatted string ends with this block, so its text is copied to the member buffer,
        // which is still there when the host is called below.
        Common::CopyBounded(m_szDialogText, formatted.c_str());
        text = m_szDialogText;
    }
    m_iDialogVoice = voice;
    if (IsLocal())
        m_pSession->GetHost().ShowScenarioDialog(text, talker ? talker : "");
}

void CDungeonScenario::StartDialogTimer(float seconds, int32_t coroutine)
{
    // Must come before m_iDialogCoroutine is overwritten. Afterwards the id of the script still
    // held would be lost, and that script would not be resumed.
    ReleaseReplacedWaiter(coroutine);
    m_fDialogTimer = seconds;
    m_bDialogActive = true;
    m_iDialogCoroutine = coroutine;
}

void CDungeonScenario::HoldCoroutine(CLuaCoroutine& waiting)
{
    // Counterpart of ResumeWaiter: the wait count raised here is lowered there, so one hold must
    // be matched by exactly one resume.
    waiting.SetWaitTimer(-1.0f);
    waiting.SetWaitCount(waiting.GetWaitCount() + 1);
    waiting.SetResumeFlag(false);
}

bool CDungeonScenario::PlayDialog(const char* key, const ZorGui::TextFormat::Argument* values, size_t count,
                                  float seconds, int32_t voice, CLuaCoroutine* waiting, const char* talker)
{
    ShowDialog(key, values, count, voice, talker);
    // Zero, negative and NaN lengths leave the text up without starting a timer and hold nothing.
    // The result is true only when the given coroutine has been held, which tells the caller that
    // its script now waits.
    if (!(seconds > 0.0f))
        return false;
    StartDialogTimer(seconds, waiting ? waiting->GetId() : kNone);
    if (!waiting)
        return false;
    HoldCoroutine(*waiting);
    return true;
}

bool CDungeonScenario::PlaySharedDialog(const char* key, const ZorGui::TextFormat::Argument* values,
                                        size_t count, float seconds, int32_t voice, CLuaCoroutine* waiting,
                                        const char* talker, bool shown)
{
    // Without a session there are no player scenarios to visit, so the dialog runs on this
    // scenario alone.
    if (!m_pSession)
        return PlayDialog(key, values, count, seconds, voice, waiting, talker);
    // The voice plays on this machine: only the local dungeon's dialog stops it.
    if (shown)
        ForEachPlayerScenario(
            [&](CDungeonScenario& scenario)
            { scenario.ShowDialog(key, values, count, scenario.IsLocal() ? voice : kNone, talker); });
    if (!(seconds > 0.0f))
        return false;
    const int32_t coroutine = waiting ? waiting->GetId() : kNone;
    // The player scenarios all get the same coroutine id, but the coroutine is held only once
    // below. The first dialog to end resumes it, and EndSharedDialogs closes the others without a
    // second resume.
    ForEachPlayerScenario([&](CDungeonScenario& scenario) { scenario.StartDialogTimer(seconds, coroutine); });
    if (!waiting)
        return false;
    HoldCoroutine(*waiting);
    return true;
}

void CDungeonScenario::HideDialog()
{
    if (IsLocal())
        m_pSession->GetHost().HideScenarioDialog();
    if (m_iDialogVoice != kNone)
    {
        if (m_pSession)
            m_pSession->GetHost().StopVoice(m_iDialogVoice);
        m_iDialogVoice = kNone;
    }
    m_bDialogActive = false;
    m_fDialogTimer = 0.0f;
}

void CDungeonScenario::ResumeWaiter(int32_t coroutine)
{
    // The coroutine is looked up by id because its script may have ended while the dialog was up;
    // then nothing happens. Here it is only marked to go on, while ResumeWaitForClick calls Resume
    // itself.
    if (CLuaCoroutine* waiting = coroutine != kNone ? CLuaManager::FindCoroutineById(coroutine) : nullptr)
    {
        waiting->SetWaitCount(waiting->GetWaitCount() - 1);
        waiting->SetWaitTimer(0.0f);
        waiting->SetResumeFlag(true);
    }
}

void CDungeonScenario::ReleaseReplacedWaiter(int32_t next)
{
    const int32_t id = m_iDialogCoroutine;
    // There is nothing to release when no dialog is up, when the dialog held no script, or when
    // the same coroutine starts its next dialog.
    if (!m_bDialogActive || id == kNone || id == next)
        return;
    // A dialog that takes the place of one still held lets that script go on, once.
    ResumeWaiter(id);
    m_iDialogCoroutine = kNone;
    // After a shared dialog the same id stands in the other players' scenarios. Left there, the
    // end of their dialogs would lower the wait count a second time.
    ForEachPlayerScenario(
        [id](CDungeonScenario& scenario)
        {
            if (scenario.m_iDialogCoroutine == id)
                scenario.m_iDialogCoroutine = kNone;
        });
}

void CDungeonScenario::EndDialog()
{
    if (!m_bDialogActive)
        return;
    // The id is copied because the member is cleared before the shared dialogs are ended. If
    // coroutine 7 waits on a dialog shown to players 1 and 2 and player 1's ends first, 7 is
    // resumed, and then player 2's is hidden without another resume.
    const int32_t id = m_iDialogCoroutine;
    ResumeWaiter(id);
    m_iDialogCoroutine = kNone;
    HideDialog();
    if (id != kNone)
        EndSharedDialogs(id);
}

void CDungeonScenario::EndSharedDialogs(int32_t coroutine)
{
    ForEachPlayerScenario(
        [coroutine](CDungeonScenario& scenario)
        {
            if (!scenario.m_bDialogActive || scenario.m_iDialogCoroutine != coroutine)
                return;
            // The coroutine was released once, by the dialog that ended first.
            scenario.m_iDialogCoroutine = kNone;
            scenario.HideDialog();
        });
}

// Wait for a click ------------------------------------------------------------------------------

void CDungeonScenario::WaitForClick(int32_t coroutine, int16_t target, int32_t kind, int32_t value)
{
    CancelWaitForClick();
    m_iWaitCoroutine = coroutine;
    m_iWaitTarget = target;
    m_iWaitKind = kind;
    m_iWaitValue = value;
}

void CDungeonScenario::CancelWaitForClick()
{
    if (m_iWaitCoroutine == kNone)
        return;
    // The script that waited is released and not resumed, so a wait replaced by a newer one does
    // not go on as a replaced dialog's script does.
    if (CLuaCoroutine* waiting = CLuaManager::FindCoroutineById(m_iWaitCoroutine))
        waiting->ReleaseThread();
    m_iWaitCoroutine = kNone;
}

void CDungeonScenario::ResumeWaitForClick(uint8_t b, int32_t i1, int16_t s, int32_t i2)
{
    const int32_t id = m_iWaitCoroutine;
    // Cleared before the script resumes, because the script may ask for another click at once, and
    // clearing afterwards would wipe out that new wait.
    m_iWaitCoroutine = kNone;
    CLuaCoroutine* waiting = id != kNone ? CLuaManager::FindCoroutineById(id) : nullptr;
    if (!waiting)
        return;
    // WaitForClick does not raise this count, so whoever calls it must have done so for the two to
    // balance.
    waiting->SetWaitCount(waiting->GetWaitCount() - 1);
    // The script receives b, i1, i2, s, which is not the order of the parameters. The byte is read
    // as signed, so 255 arrives as -1.
    const int32_t values[4] = {static_cast<int8_t>(b), i1, i2, s};
    waiting->SetPendingReturns(4, values);
    waiting->Resume();
}

// Build restriction ---------------------------------------------------------------------------

void CDungeonScenario::SetBuildRestriction(int32_t room, int32_t cell, int32_t angle)
{
    m_iRestrictedRoom = room;
    m_iRestrictedCell = cell;
    if (room == kNone)
    {
        // The decal goes only when neither a room nor a cell is given. A cell without a room
        // leaves an existing decal alone.
        if (cell == kNone)
            DeleteDecal();
        m_iRestrictedAngle = angle;
        return;
    }
    // The angle goes with the room and cell it restricts, also for a room no prefab has (which
    // shows no decal): otherwise the new cell would be kept with the angle of an older restriction.
    m_iRestrictedAngle = angle;
    if (const CLevelNodeRoom* prefab = FindRoomPrefab(room))
        CreateRestrictionDecal(*prefab, cell, angle);
}

const CLevelNodeRoom* CDungeonScenario::FindRoomPrefab(int32_t room) const
{
    CLevel* level = m_pSession ? m_pSession->GetLevel() : nullptr;
    if (!level)
        return nullptr;
    const auto& prefabs = level->GetRoomPrefabs();
    for (int32_t i = 0; i < prefabs.Count(); ++i)
        if (const CLevelNodeRoom* prefab = prefabs.GetAt(i); prefab && prefab->GetRoomType() == room)
            return prefab;
    return nullptr;
}

void CDungeonScenario::CreateRestrictionDecal(const CLevelNodeRoom& prefab, int32_t cell, int32_t angle)
{
    // m_pSession is set here, since FindRoomPrefab finds no prefab without a session.
    const CActorDungeon* dungeon = m_pSession->GetDungeon(m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        LogMessage(LOG_POS, "Build restriction on cell %d outside dungeon %d: no decal", cell, m_iDungeon);
        DeleteDecal();
        return;
    }
    const char* name = *prefab.GetRegistrationName() ? prefab.GetRegistrationName() : prefab.GetName();
    const CDataSheet_Room* sheet = GetSheet<CDataSheet_Room>(m_pSession->GetHost().GetSheets(), name);
    const char* texture = sheet && sheet->DecalRestricted.Get() ? sheet->DecalRestricted.Get() : "";
    DeleteDecal();
    m_pRestrictionDecal = new Gfx::CDecal();
    m_pRestrictionDecal->Create(false, dungeon->GetOctreeIndex(), texture, false, false, true);
    m_pRestrictionDecal->SetSize(std::max(prefab.GetWidth(), prefab.GetHeight()));
    ZorRenderer::Link* link = m_pRestrictionDecal->GetLink();
    if (!link)
        return;
    // A script may give any angle: the difference is taken wide.
    const float t =
        static_cast<float>((int64_t(angle) - dungeon->GetRotationDegrees()) / 90) * -1.5707964f * 0.5f;
    // t is half of the turn, as a quaternion needs it, counted in whole quarter turns. Angle 180
    // in a dungeon at 0 gives 2 x -1.5708 x 0.5 = -1.5708, which is a half turn. The integer
    // division drops the rest, so 135 counts as one quarter.
    const Common::Quaternion turn(0.0f, 0.0f, Common::Sin(t), Common::Cos(t));
    link->SetRotation(turn.Multiply(link->GetRotation()));
    Common::Quaternion rotation;
    Common::Vector3 position;
    CRoomBuildRequest::GetRoomTransform(*m_pSession, *grid->GetCell(cell), m_iDungeon, angle, rotation,
                                        position);
    link->SetPosition(Common::FixedVector3::FromVector3(position));
    UpdateRestrictionDecalVisibility();
}

void CDungeonScenario::UpdateRestrictionDecalVisibility()
{
    if (m_pSession)
        ShowRestrictionDecal(m_pSession->GetHost().GetGuiGameplayState() == kConstructionState);
}

void CDungeonScenario::ShowRestrictionDecal(bool shown)
{
    if (ZorRenderer::Link* link = m_pRestrictionDecal ? m_pRestrictionDecal->GetLink() : nullptr)
        link->SetHidden(!shown);
}

void CDungeonScenario::RemoveBuildRestriction()
{
    DeleteDecal();
    m_iRestrictedRoom = kNone;
    m_iRestrictedCell = kNone;
    m_iRestrictedAngle = kNone;
}

// Quests --------------------------------------------------------------------------------------

CQuest* CDungeonScenario::FindQuest(int32_t questId) const
{
    // Main and secondary quests draw their ids from one counter, so one id names at most one
    // quest. The scenario keeps ownership, and the pointer is no longer valid after StopQuest.
    if (m_pMainQuest && m_pMainQuest->GetId() == questId)
        return m_pMainQuest;
    CQuest* const* found = m_kSubQuests.Find(questId);
    return found ? *found : nullptr;
}

int32_t CDungeonScenario::StartQuest(int32_t type, const char* title, const char* scriptFunction)
{
    if (type == QuestMain && m_pMainQuest)
    {
        ENGINE_ASSERT(false, "Main quest already started");
        return kNone;
    }
    // The counter only goes up, and the id of a stopped quest is not given out again: with a next
    // id of 5, a main quest takes 5 and the secondary quest after it takes 6. SerializeQuests
    // relies on this when it asks for ids below the counter.
    const int32_t id = m_iNextQuestId++;
    CQuest* quest = new CQuest(type == QuestMain ? QuestMain : QuestSecondary, id, title, scriptFunction);
    if (type == QuestMain)
        m_pMainQuest = quest;
    else
        m_kSubQuests.Set(id, quest);
    return id;
}

void CDungeonScenario::StopQuest(int32_t questId)
{
    if (m_pMainQuest && m_pMainQuest->GetId() == questId)
    {
        delete m_pMainQuest;
        m_pMainQuest = nullptr;
        return;
    }
    CQuest* const* found = m_kSubQuests.Find(questId);
    if (!found)
        return;
    // The pointer is copied out first, because found points into the map and the entry is gone
    // after Remove. A quest script already running is not stopped here.
    CQuest* quest = *found;
    m_kSubQuests.Remove(questId);
    delete quest;
}

int32_t CDungeonScenario::AddQuestObjective(int32_t questId, const char* text, const char* details,
                                            const char* callback)
{
    CQuest* quest = FindQuest(questId);
    // An unknown quest raises the assert here, while UpdateQuestObjective, SetObjectiveCounter and
    // RemoveQuestObjective pass over it silently.
    if (!quest)
    {
        ENGINE_ASSERT(false, "Quest not found");
        return kNone;
    }
    return quest->AddObjective(CQuestObjective::MakeObjective(text, details, callback));
}

int32_t CDungeonScenario::AddPlayerToQuest(int32_t questId, const char* playerName, const uint8_t colour[3])
{
    CQuest* quest = FindQuest(questId);
    if (!quest)
    {
        ENGINE_ASSERT(false, "Quest not found");
        return kNone;
    }
    return quest->AddObjective(CQuestObjective::MakePlayerLine(playerName, colour));
}

void CDungeonScenario::UpdateQuestObjective(int32_t questId, int32_t objectiveId, const char* text)
{
    const CQuest* quest = FindQuest(questId);
    if (CQuestObjective* objective = quest ? quest->FindObjective(objectiveId) : nullptr)
        objective->SetText(text);
}

void CDungeonScenario::SetObjectiveCounter(int32_t questId, int32_t objectiveId, const char* counter)
{
    const CQuest* quest = FindQuest(questId);
    if (CQuestObjective* objective = quest ? quest->FindObjective(objectiveId) : nullptr)
        objective->SetCounter(counter);
}

void CDungeonScenario::RemoveQuestObjective(int32_t questId, int32_t objectiveId)
{
    if (CQuest* quest = FindQuest(questId))
        quest->RemoveObjective(objectiveId);
}

void CDungeonScenario::RunQuestScript(int32_t questId, int32_t objectiveIndex)
{
    // The running script is stopped even when the new one cannot start, for example with an
    // unknown quest or an index off the list.
    StopQuestScript();
    const CQuest* quest = FindQuest(questId);
    if (!quest || !m_pSession)
        return;
    const char* function = quest->GetScriptFunction();
    // -1 picks the quest's own function. Other values are positions in the list and not objective
    // ids: with 3 objectives, 0 to 2 are accepted.
    if (objectiveIndex != -1)
    {
        const auto& objectives = quest->GetObjectives();
        if (objectiveIndex < 0 || objectiveIndex >= objectives.Count())
            return;
        function = objectives[objectiveIndex].value->GetCallback();
    }
    // The member is set before the start, so Step updates this coroutine from then on and
    // StopQuestScript can free it.
    m_pQuestCoroutine = new CLuaCoroutine;
    TLuaParams<int32_t> params(m_pSession->GetLocalDungeonIndex());
    m_pSession->GetHost().StartScriptCoroutine(function, &params, m_pQuestCoroutine);
}

void CDungeonScenario::StopQuestScript()
{
    if (!m_pQuestCoroutine)
        return;
    m_pQuestCoroutine->ReleaseThread();
    delete m_pQuestCoroutine;
    m_pQuestCoroutine = nullptr;
}

// Save record ---------------------------------------------------------------------------------

void CDungeonScenario::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iRestrictedRoom);
    s.SerializeInteger(&m_iRestrictedCell);
    s.SerializeInteger(&m_iRestrictedAngle);
    // Only the fact that a decal exists is saved. The decal itself is made again from the room,
    // cell and angle at the end of the read.
    bool hasDecal = m_pRestrictionDecal != nullptr;
    s.SerializeBool(&hasDecal);
    s.SerializeInteger(&m_iWaitCoroutine);
    s.SerializeInteger(&m_iWaitKind);
    s.SerializeInteger(&m_iWaitValue);
    s.SerializeInteger(&m_iNextQuestId);
    if (s.HasFailed())
        return;
    if (reading && (m_iNextQuestId < 1 || m_iWaitCoroutine < kNone))
        return s.Fail("a scenario's next quest id or waiting coroutine is out of range");
    SerializeQuests(s);
    CActorGui* gui = m_pSession ? m_pSession->GetHost().GetGuiActor() : nullptr;
    // The GUI record has a fixed place in the stream. Without a GUI, SerializeDetached stands in
    // for it, so that the dialog wait behind it is found where it belongs.
    if (gui)
        gui->SerializeRecord(s);
    else
        CActorGui::SerializeDetached(s);
    SerializeDialogWait(s, m_fDialogTimer, m_bDialogActive, m_iDialogCoroutine);
    if (reading && !s.HasFailed() && hasDecal)
        SetBuildRestriction(m_iRestrictedRoom, m_iRestrictedCell, m_iRestrictedAngle);
}

void CDungeonScenario::SerializeQuests(ZorRenderer::Serializer& s)
{
    const bool reading = s.IsReading();
    // The quests held before the read are freed now, since their pointers are about to be
    // overwritten.
    if (reading)
        DeleteQuests();
    auto& quests = m_kSubQuests.Elements();
    {
        ZorRenderer::Serializer scope = s; // the quests' records follow their references
        scope.SerializeOwnedPointer(&m_pMainQuest);
        int32_t count = quests.Count();
        scope.SerializeInteger(&count);
        if (reading)
        {
            // The count comes from the stream, so it is checked against the size of its entries
            // before memory is reserved for it: 1000 entries stand for 12000 bytes.
            if (s.HasFailed() || !s.GetManager().CheckCount(count, kQuestEntryBytes, sizeof(quests[0])))
                return;
            // A failed run frees the quests it made: the map lets go of them first.
            s.AddUndo(&m_kSubQuests,
                      [](void* map) { static_cast<Common::TMap<int32_t, CQuest*>*>(map)->Clear(); });
            quests.Reserve(count);
            // The entries are all made before the first is filled, because the serializer is given
            // the addresses of their keys and values, and an array that grew in between could move
            // them.
            for (int32_t i = 0; i < count; ++i)
                quests.Add();
        }
        for (int32_t i = 0; i < quests.Count() && !s.HasFailed(); ++i)
        {
            scope.SerializeInteger(&quests[i].key);
            scope.SerializeOwnedPointer(&quests[i].value);
        }
    }
    if (!reading || s.HasFailed())
        return;
    // An id at or above the counter would be given out a second time by a later StartQuest.
    if (m_pMainQuest && (m_pMainQuest->GetType() != QuestMain || m_pMainQuest->GetId() >= m_iNextQuestId))
        return s.Fail("a scenario's main quest is no main quest below the next quest id");
    for (int32_t i = 0; i < quests.Count(); ++i)
    {
        const CQuest* quest = quests[i].value;
        const int32_t key = quests[i].key;
        if (!quest || quest->GetType() != QuestSecondary || quest->GetId() != key)
            return s.Fail("a scenario's secondary quest is missing or holds another id");
        // The entries were added directly and not through Set, so order and duplicates are checked
        // here. With a next id of 8 the keys 2, 5, 7 pass, while 2, 5, 5 and 2, 5, 8 fail.
        if (key >= m_iNextQuestId || (i > 0 && !(quests[i - 1].key < key)) ||
            (m_pMainQuest && m_pMainQuest->GetId() == key))
            return s.Fail("a scenario's quest ids are not ascending below the next quest id");
    }
}
} // namespace Gnar
