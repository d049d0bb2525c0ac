// A skill instance and its effect: starting the effect coroutine on the target, or refreshing
// the one the same source runs there.
#include "Src/Actors/Character/CharacterSkill.h"

#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
namespace
{
using FiveInts = TLuaParams<int32_t, int32_t, int32_t, int32_t, int32_t>;
using EffectName = char[CLuaCoroutine::kNameSize];

// The name as a coroutine keeps it (cut to 31 characters).
void CutName(const char* name, EffectName& cut)
{
    // A null name becomes an empty one. snprintf cuts the text and still terminates it, so lookups
    // compare the same short form that a started coroutine carries.
    std::snprintf(cut, sizeof(cut), "%s", name ? name : "");
}

// The refresh values: Update, then the three values of the new application.
void Refresh(CLuaCoroutine& coroutine, int32_t p1, int32_t p2, int32_t p3)
{
    // Update comes first so the script can tell a refresh from a cancel; the three values follow
    // in the order of the sheet's parameters.
    const int32_t values[] = {ESkillUpdate::Update, p1, p2, p3};
    coroutine.SetWaitTimer(-1.0f);
    coroutine.SetPendingReturns(4, values);
}
} // namespace

CCharacterSkill::CCharacterSkill(const CDataSheet_Skill* sheet) : m_pSheet(sheet)
{
    if (!sheet)
        Common::ShowAssert("Pointer on Skill is NULL");
}

int32_t CCharacterSkill::GetTrigger() const
{
    return m_pSheet ? m_pSheet->Trigger : 0;
}

bool CCharacterSkill::IsFriendly() const
{
    return m_pSheet && m_pSheet->OnSelf;
}

int32_t CCharacterSkill::GetCooldown() const
{
    return m_pSheet ? m_pSheet->Cooldown : 0;
}

bool CCharacterSkill::ApplyEffect(CActorSession& session, uint16_t source, CActorCharacter& target) const
{
    if (!m_pSheet)
        return false;
    // An NPC accepts only its own skills.
    if (source != target.GetId() && target.GetKind() == ECharacterType::NPC)
        return false;
    const char* function = m_pSheet->EffectFunction.Get();
    // A skill without an effect function counts as applied. This test stands before the cooldown
    // one, so that holds even while the skill cools down.
    if (!function || !*function)
        return true;
    if (m_bCoolingDown)
        return false;
    EffectName name;
    CutName(function, name);
    if (CLuaCoroutine* coroutine = target.FindEffect(source, name, true))
    {
        Refresh(*coroutine, m_pSheet->EffectParam1, m_pSheet->EffectParam2, m_pSheet->EffectParam3);
        // The refreshed effect runs on within this call, while ApplyEffectByName only flags it to
        // be resumed later.
        coroutine->Resume();
        return false;
    }
    // With NoTarget the script gets -1 as its target, yet the coroutine still joins the effects of
    // the unit passed in.
    FiveInts pack(source, m_pSheet->NoTarget ? -1 : static_cast<int32_t>(target.GetId()),
                  m_pSheet->EffectParam1, m_pSheet->EffectParam2, m_pSheet->EffectParam3);
    return StartEffect(session, source, target, function, pack);
}

bool CCharacterSkill::ApplyEffectByName(CActorSession& session, uint16_t source, CActorCharacter& target,
                                        const char* name, const CLuaParamsInts& pack)
{
    EffectName cut;
    CutName(name, cut);
    if (CLuaCoroutine* coroutine = target.FindEffect(source, cut, false))
    {
        // Parameters 0 and 1 are source and target, which the running effect was started with;
        // only the three after them are new.
        Refresh(*coroutine, pack.GetParam(2), pack.GetParam(3), pack.GetParam(4));
        coroutine->SetResumeFlag(true);
        return false;
    }
    CLuaParamsInts copy = pack;
    return StartEffect(session, source, target, name, copy);
}

bool CCharacterSkill::StartEffect(CActorSession& session, uint16_t source, CActorCharacter& target,
                                  const char* name, CLuaParams& pack)
{
    // Both checks only report. The start goes on with the empty or cut name.
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0)
        Common::ShowAssert("coroutine name is empty");
    else if (length >= static_cast<size_t>(CLuaCoroutine::kNameSize))
        Common::ShowAssert("coroutine name too large");
    auto* coroutine = new CLuaCoroutine();
    coroutine->SetName(name);
    EffectName function;
    // The function is looked up by the name the coroutine holds, so a later FindEffect with the
    // cut name meets the same text.
    CutName(coroutine->GetName(), function);
    session.GetHost().StartScriptCoroutine(function, &pack, coroutine);
    lua_State* thread = coroutine->GetThread();
    // Only a suspended effect has anything left to do, so only then does the target take the
    // coroutine over.
    if (thread && lua_status(thread) == LUA_YIELD)
    {
        target.AddEffect(source, coroutine);
        return true;
    }
    // An effect that did not suspend never reaches the target's list, so it is freed here, its
    // thread given back before the object goes.
    coroutine->ReleaseThread();
    coroutine->Clear();
    delete coroutine;
    return true;
}
} // namespace Gnar
