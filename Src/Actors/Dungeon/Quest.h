// CQuest: a main or secondary quest of a player: its title, the script the player may run
// from it, and its lines by id (ids grow from 1 and are never reused within the quest).
#pragma once

#include <cstdint>

#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CQuestObjective;

enum EQuestType : int32_t
{
    QuestMain = 0,
    QuestSecondary = 1,
};

class CQuest
{
public:
    static constexpr int32_t kTitleLength = 256;
    static constexpr int32_t kFunctionLength = 32;

    CQuest() = default;
    CQuest(int32_t type, int32_t id, const char* title, const char* scriptFunction);
    // Deletes every line, then the widget reference goes.
    ~CQuest();
    CQuest(const CQuest&) = delete;
    CQuest& operator=(const CQuest&) = delete;

    // Inserts the line under the next id and returns the id; the quest owns the line.
    int32_t AddObjective(CQuestObjective* objective);
    // The line of that id, null when there is none.
    CQuestObjective* FindObjective(int32_t id) const;
    // Removes and deletes the line; false when there is none.
    bool RemoveObjective(int32_t id);

    // type, id, next objective id; the lines; title; script function.
    void Serialize(ZorRenderer::Serializer s);

    int32_t GetType() const { return m_iType; }
    int32_t GetId() const { return m_iId; }
    int32_t GetNextObjectiveId() const { return m_iNextObjectiveId; }
    const Common::TMap<int32_t, CQuestObjective*>& GetObjectives() const { return m_kObjectives; }
    const char* GetTitle() const { return m_szTitle; }
    const char* GetScriptFunction() const { return m_szScriptFunction; }
    // The HUD's widget of the quest, null until the HUD makes one (not saved, not owned).
    void* GetWidget() const { return m_pWidget; }
    void SetWidget(void* widget) { m_pWidget = widget; }

private:
    void DeleteObjectives();

    int32_t m_iType = QuestMain;
    int32_t m_iId = 0;
    int32_t m_iNextObjectiveId = 1;
    Common::TMap<int32_t, CQuestObjective*> m_kObjectives; // owned
    char m_szTitle[kTitleLength] = {};
    char m_szScriptFunction[kFunctionLength] = {};
    void* m_pWidget = nullptr;
};
} // namespace Gnar
