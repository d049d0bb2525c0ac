// A quest: its lines and its saved record.
#include "Src/Actors/Dungeon/Quest.h"

#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Actors/Dungeon/QuestObjective.h"

namespace Gnar
{
namespace
{
// A line on the stream: its key and its object reference.
constexpr uint64_t kObjectiveEntryBytes = 12;
} // namespace

// Owns its objectives as raw pointers in a map keyed by id. AddObjective takes over the object,
// and RemoveObjective, the destructor and a read by Serialize delete what they drop. Ids come from
// a counter that removal never turns back, so each key stays below the next id, a rule Serialize
// checks again on reading.
CQuest::CQuest(int32_t type, int32_t id, const char* title, const char* scriptFunction)
    : m_iType(type), m_iId(id)
{
    Common::CopyBounded(m_szTitle, title);
    Common::CopyBounded(m_szScriptFunction, scriptFunction);
}

CQuest::~CQuest()
{
    DeleteObjectives();
    m_pWidget = nullptr;
}

void CQuest::DeleteObjectives()
{
    for (auto& entry : m_kObjectives)
        delete entry.value;
    // Emptied at once, so the map keeps no freed pointers when Serialize goes on to refill it.
    m_kObjectives.Clear();
}

int32_t CQuest::AddObjective(CQuestObjective* objective)
{
    // With the next id at 4, the objective gets 4; removing it leaves the next at 5, so 4 is not
    // handed out again.
    const int32_t id = m_iNextObjectiveId++;
    m_kObjectives.Set(id, objective);
    return id;
}

CQuestObjective* CQuest::FindObjective(int32_t id) const
{
    CQuestObjective* const* found = m_kObjectives.Find(id);
    return found ? *found : nullptr;
}

bool CQuest::RemoveObjective(int32_t id)
{
    CQuestObjective* objective = FindObjective(id);
    if (!objective)
        return false;
    // Taken out of the map before the delete, so the map never holds a freed line.
    m_kObjectives.Remove(id);
    // The HUD's marker goes with the line.
    objective->SetMarker(nullptr);
    delete objective;
    return true;
}

void CQuest::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    s.SerializeInteger(&m_iType);
    s.SerializeInteger(&m_iId);
    s.SerializeInteger(&m_iNextObjectiveId);
    if (s.HasFailed())
        return;
    // The header is checked before the lines, so a bad one stops the read while the old objectives
    // are still in place.
    if (reading && (m_iType != QuestMain && m_iType != QuestSecondary))
        return s.Fail("a quest's type is neither main nor secondary");
    if (reading && (m_iId < 1 || m_iNextObjectiveId < 1))
        return s.Fail("a quest's id or next objective id is below 1");
    auto& lines = m_kObjectives.Elements();
    {
        ZorRenderer::Serializer scope = s; // the lines' records follow the map
        int32_t count = lines.Count();
        scope.SerializeInteger(&count);
        if (reading)
        {
            // The count is tested before anything is reserved or deleted; at 12 bytes an entry, 10
            // lines stand for 120 bytes of stream.
            if (s.HasFailed() || !s.GetManager().CheckCount(count, kObjectiveEntryBytes, sizeof(lines[0])))
                return;
            DeleteObjectives();
            // A failed run frees the lines it made: the map lets go of them first.
            s.AddUndo(&m_kObjectives,
                      [](void* map) { static_cast<Common::TMap<int32_t, CQuestObjective*>*>(map)->Clear(); });
            // All entries are made before the first is read, so the addresses of the values passed
            // below do not move as the array fills.
            lines.Reserve(count);
            for (int32_t i = 0; i < count; ++i)
                lines.Add();
        }
        for (int32_t i = 0; i < lines.Count() && !s.HasFailed(); ++i)
        {
            scope.SerializeInteger(&lines[i].key);
            scope.SerializeOwnedPointer(&lines[i].value);
        }
    }
    s.SerializeName(m_szTitle, kTitleLength);
    s.SerializeName(m_szScriptFunction, kFunctionLength);
    if (!reading || s.HasFailed())
        return;
    for (int32_t i = 0; i < lines.Count(); ++i)
    {
        const int32_t key = lines[i].key;
        if (!lines[i].value)
            return s.Fail("a quest's objective is missing");
        // The entries were filled directly, not through Set, so their order is checked here. With
        // a next id of 5, the keys 1, 3, 4 pass, while 1, 3, 3 fails as a duplicate and 1, 5 as
        // too high.
        if (key < 1 || key >= m_iNextObjectiveId || (i > 0 && !(lines[i - 1].key < key)))
            return s.Fail("a quest's objective ids are not ascending below its next id");
    }
}
} // namespace Gnar
