// CCharacterSkill: one skill a unit (or a squad) owns: its sheet, whether its cooldown runs and
// the fx it shows on its owner. Applying it to a target starts the sheet's effect function as a
// script coroutine that belongs to the target, or refreshes the one the same source runs there.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorCharacter;
class CActorSession;
class CDataSheet_Skill;
class CLuaParams;
class CLuaParamsInts;

// The values an effect coroutine is resumed with first.
struct ESkillUpdate
{
    enum Type : int32_t
    {
        Undefined = 0,
        Cancel = 1,
        Update = 2,
    };
};

class CCharacterSkill
{
public:
    // "Pointer on Skill is NULL" for no sheet. Not cooling down, no fx.
    explicit CCharacterSkill(const CDataSheet_Skill* sheet);

    // Applies the skill from the source to the target: true when the application counts (an
    // effect started, or the skill has no effect function), false when it is cooling down, an
    // effect of the same source was refreshed instead, or the target refused it.
    bool ApplyEffect(CActorSession& session, uint16_t source, CActorCharacter& target) const;

    // Refreshes the target's first effect of the source and name at its next update with the
    // pack's values after source and target (false), or starts a new one (true).
    static bool ApplyEffectByName(CActorSession& session, uint16_t source, CActorCharacter& target,
                                  const char* name, const CLuaParamsInts& pack);
    // Starts the global function of the name as an effect coroutine of the target; it joins the
    // target's effects while it is suspended. Always true.
    static bool StartEffect(CActorSession& session, uint16_t source, CActorCharacter& target,
                            const char* name, CLuaParams& pack);

    const CDataSheet_Skill* GetSheet() const { return m_pSheet; }
    bool IsCoolingDown() const { return m_bCoolingDown; }
    void SetCoolingDown(bool cooling) { m_bCoolingDown = cooling; }
    int32_t GetFxId() const { return m_iFxId; }
    void SetFxId(int32_t id) { m_iFxId = id; }
    // Tells instances apart in a walk that runs scripts (a freed address may be reused by the
    // time the walk goes on); the owner's list gives it.
    uint32_t GetSerial() const { return m_uSerial; }
    void SetSerial(uint32_t serial) { m_uSerial = serial; }
    // The sheet's trigger, 0 without a sheet.
    int32_t GetTrigger() const;
    bool IsFriendly() const;
    int32_t GetCooldown() const;

    // The saved instance: its sheet's name in 48 bytes; a read one is not cooling and has no fx.
    void Serialize(ZorRenderer::Serializer s);
    static CCharacterSkill* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

private:
    CCharacterSkill() : m_pSheet(nullptr) {}

    const CDataSheet_Skill* m_pSheet;
    bool m_bCoolingDown = false;
    int32_t m_iFxId = 0;
    uint32_t m_uSerial = 0;
};
} // namespace Gnar
