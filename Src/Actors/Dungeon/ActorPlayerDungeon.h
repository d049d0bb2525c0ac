// CActorPlayerDungeon: one player's dungeon. This small form holds what the game world reads of
// it (style, colour, team, avatar id) and runs the dungeon's start script; the economy, crafter,
// spells, scenario state and orders come with the player dungeon itself.
#pragma once

#include "Src/Actors/Dungeon/ActorDungeon.h"

namespace Gnar
{
class CActorCrafter;

class CActorPlayerDungeon : public CActorDungeon
{
public:
    static constexpr const char* kStartFunction = "StartDungeon";

    explicit CActorPlayerDungeon(CActorSession& session);

    uint32_t GetClassId() const override;
    // The base set-up, then style, colour (the world's player colour of the index) and team.
    bool Init(int32_t style, int8_t index, const CDataSheet_DungeonInfo* info, int32_t colourIndex,
              uint8_t team);
    // Runs "StartDungeon" with the dungeon index.
    void Start() override;
    // The player dungeon's saved body (the dungeon base first).
    void Serialize(ZorRenderer::Serializer s) override;
    // Ends the dialogue the dungeon's scenario state may be running.
    void EndDialogue();

    int32_t GetStyle() const { return m_iStyle; }
    int32_t GetColourIndex() const { return m_iColourIndex; }
    uint16_t GetAvatarId() const { return m_uAvatarId; }
    void SetAvatarId(uint16_t id) { m_uAvatarId = id; }
    CActorCrafter* GetCrafter() const { return m_pCrafter; }

private:
    using CActorDungeon::Init;

    int32_t m_iStyle = 0;
    int32_t m_iColourIndex = 0;
    uint16_t m_uAvatarId = 0;
    CActorCrafter* m_pCrafter = nullptr;
};
} // namespace Gnar
