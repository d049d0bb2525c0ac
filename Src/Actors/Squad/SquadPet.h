// CSquadPet: a pet that follows a squad or stands in a dungeon as a scenario pet. This small
// form keeps its place, its holder and its render link; its animation and move come with the
// pet itself.
#pragma once

#include <cstdint>

#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CDataSheet_SquadPet;
class CNavCell;

class CSquadPet
{
public:
    explicit CSquadPet(CActorSession& session);
    virtual ~CSquadPet();
    CSquadPet(const CSquadPet&) = delete;
    CSquadPet& operator=(const CSquadPet&) = delete;

    // Creation from its sheet at a dungeon and cell.
    void Create(const CDataSheet_SquadPet* sheet, int8_t dungeon, CNavCell* cell);
    // One simulation step.
    void Update(float stepMs);
    // Per frame: the animation, then the move.
    void UpdateAnimation(float frameMs);
    void Move(float frameMs);
    void Teleport(int8_t dungeon, CNavCell* cell);
    // The pet's saved piece: its sheet id, dungeon and cell index (-1 for none); reading
    // takes the holder the world found for it.
    void Serialize(ZorRenderer::Serializer s, uint16_t holder);

    void SetId(uint16_t id) { m_uId = id; }
    uint16_t GetId() const { return m_uId; }
    // The holder character's id, 0 for none.
    uint16_t GetHolder() const { return m_uHolder; }
    void SetHolder(uint16_t holder) { m_uHolder = holder; }
    int8_t GetDungeon() const { return m_iDungeon; }
    CNavCell* GetCell() const { return m_pCell; }
    const CDataSheet_SquadPet* GetSheet() const { return m_pSheet; }
    ZorRenderer::Link& GetRenderLink() { return m_link; }

private:
    CActorSession& m_session;
    const CDataSheet_SquadPet* m_pSheet = nullptr;
    uint16_t m_uId = 0;
    uint16_t m_uHolder = 0;
    int8_t m_iDungeon = -1;
    CNavCell* m_pCell = nullptr;
    ZorRenderer::Link m_link;
};
} // namespace Gnar
