// A quest's line: its making, its updates and its saved record.
#include "Src/Actors/Dungeon/QuestObjective.h"

#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"

namespace Gnar
{
// The caller owns the returned heap object until it hands it to a quest through
// CQuest::AddObjective; from then on the quest deletes it.
CQuestObjective* CQuestObjective::MakeObjective(const char* text, const char* details, const char* callback)
{
    CQuestObjective* objective = new CQuestObjective;
    Common::CopyBounded(objective->m_szText, text);
    Common::CopyBounded(objective->m_szDetails, details);
    Common::CopyBounded(objective->m_szCallback, callback);
    return objective;
}

CQuestObjective* CQuestObjective::MakePlayerLine(const char* playerName, const uint8_t colour[3])
{
    CQuestObjective* objective = new CQuestObjective;
    Common::CopyBounded(objective->m_szText, playerName);
    objective->m_bPlayerLine = true;
    // The array parameter is a plain pointer in C++, so its length is not checked: the caller must
    // pass three readable bytes.
    for (int i = 0; i < 3; ++i)
        objective->m_aColour[i] = colour[i];
    return objective;
}

void CQuestObjective::SetText(const char* text)
{
    Common::CopyBounded(m_szText, text);
    m_bCounterShown = true;
}

void CQuestObjective::SetCounter(const char* counter)
{
    Common::CopyBounded(m_szCounter, counter);
    m_bCounterShown = true;
}

void CQuestObjective::Serialize(ZorRenderer::Serializer s)
{
    // The same calls serve reading and writing, so their order and the field sizes are the
    // record's format: a swap or a new size would misread records already saved. The marker stays
    // out because it is a pointer that means nothing in another run.
    s.SerializeName(m_szText, kTextLength);
    s.SerializeName(m_szCounter, kCounterLength);
    s.SerializeName(m_szDetails, kTextLength);
    s.SerializeName(m_szCallback, kFunctionLength);
    s.SerializeBool(&m_bCounterShown);
    s.SerializeBool(&m_bPlayerLine);
    for (uint8_t& channel : m_aColour)
        s.SerializeByte(&channel);
}
} // namespace Gnar
