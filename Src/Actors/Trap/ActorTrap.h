// CActorTrap: a trap placed in a dungeon. This small form keeps its id, dungeon, sheet and
// angle; its trigger and skills come with the trap itself.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CDataSheet_Trap;

class CActorTrap
{
public:
    explicit CActorTrap(CActorSession& session);
    virtual ~CActorTrap();
    CActorTrap(const CActorTrap&) = delete;
    CActorTrap& operator=(const CActorTrap&) = delete;

    // Creation from its sheet: id, argument, dungeon, sheet, argument, angle in degrees.
    void Create(uint16_t id, int32_t argument, int8_t dungeon, const CDataSheet_Trap* sheet,
                int32_t secondArgument, int32_t angle);
    // The end of its placement in the dungeon.
    void CompletePlacement();
    // One simulation step.
    void Step(float stepMs);
    // The animation of a trap that has one, per frame.
    bool HasAnimation() const { return m_bAnimated; }
    void SetAnimated(bool animated) { m_bAnimated = animated; }
    void UpdateAnimation(float frameMs);
    // The saved body: id, arguments, dungeon, sheet id, angle and the placed and animated flags.
    void Serialize(ZorRenderer::Serializer s);
    // A trap of the read run's world.
    static CActorTrap* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    uint16_t GetId() const { return m_uId; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetAngle() const { return m_iAngle; }
    const CDataSheet_Trap* GetSheet() const { return m_pSheet; }
    int32_t GetArgument(int index) const { return index == 0 ? m_iArgument : m_iSecondArgument; }
    bool IsPlaced() const { return m_bPlaced; }

private:
    CActorSession& m_session;
    uint16_t m_uId = 0;
    int32_t m_iArgument = 0;
    int8_t m_iDungeon = -1;
    const CDataSheet_Trap* m_pSheet = nullptr;
    int32_t m_iSecondArgument = 0;
    int32_t m_iAngle = 0;
    bool m_bPlaced = false;
    bool m_bAnimated = false;
};
} // namespace Gnar
