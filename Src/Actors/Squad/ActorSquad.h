// CActorSquad: a squad of the game world, a leader with up to three members. This small form
// keeps the squad's ids and adds its sums each step; its skills and behaviour come with the
// squad itself.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
struct NetSyncCrcs;

class CActorSquad
{
public:
    static constexpr int kMaxMembers = 3;

    explicit CActorSquad(CActorSession& session);
    virtual ~CActorSquad();
    CActorSquad(const CActorSquad&) = delete;
    CActorSquad& operator=(const CActorSquad&) = delete;

    void Init(int8_t dungeon, uint16_t id, int32_t slot, int32_t argument);
    // One simulation step: adds the squad's sums.
    void Update(float stepMs);
    void UpdateCooldowns(float frameMs);
    // Ids, dungeon, leader, member count and members to "Squad" and to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The saved body: id, slot, dungeon, argument, leader and members.
    void Serialize(ZorRenderer::Serializer s);
    // A squad of the read run's world.
    static CActorSquad* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    void SetLeader(uint16_t id) { m_uLeader = id; }
    // False when the squad is full.
    bool AddMember(uint16_t id);
    void RemoveMember(uint16_t id);
    // Neither leader nor members: the world deletes the squad.
    bool IsEmpty() const { return m_uLeader == 0 && m_aMembers.Count() == 0; }

    uint16_t GetId() const { return m_uId; }
    int32_t GetSlot() const { return m_iSlot; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int32_t GetArgument() const { return m_iArgument; }
    uint16_t GetLeader() const { return m_uLeader; }
    const Common::TArray<uint16_t>& GetMembers() const { return m_aMembers; }
    ZorRenderer::Link& GetPetLink() { return m_petLink; }

private:
    CActorSession& m_session;
    uint16_t m_uId = 0;
    int32_t m_iSlot = -1;
    int8_t m_iDungeon = -1;
    int32_t m_iArgument = 0;
    uint16_t m_uLeader = 0;
    Common::TArray<uint16_t> m_aMembers;
    ZorRenderer::Link m_petLink;
};
} // namespace Gnar
