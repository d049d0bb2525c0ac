// CActorCharacter: the unit's running effects found by source and name, and the effects that
// only wait out their timers left asleep: their updates are counted, and a sleeper counts its
// timer down by them when it comes due or when anything reads or changes it, so that every
// timer, resume and save comes out as if every effect were updated at every step.
#include <cstring>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
CLuaCoroutine* CActorCharacter::FindEffect(uint16_t source, const char* name, bool running) const
{
    if (m_bEffectIndexStale)
    {
        m_kEffectIndex.Clear();
        for (const SEffect& effect : m_aEffects)
            if (effect.m_pCoroutine)
                m_kEffectIndex.Add(effect.m_uSource, *effect.m_pCoroutine);
        m_bEffectIndexStale = false;
    }
    auto passes = [running](const CLuaCoroutine& coroutine) { return !running || coroutine.GetThread(); };
    CLuaCoroutine* found = nullptr;
    if (m_kEffectIndex.Find(source, name, passes, found) < 2)
        return found;
    // Several alike: the first of the list, as the list runs them.
    for (const SEffect& effect : m_aEffects)
        if (effect.m_uSource == source && effect.m_pCoroutine &&
            std::strcmp(effect.m_pCoroutine->GetName(), name) == 0 && passes(*effect.m_pCoroutine))
            return effect.m_pCoroutine;
    return nullptr;
}

void CActorCharacter::SleepEffect(SEffect& effect, float stepMs)
{
    CLuaCoroutine* coroutine = effect.m_pCoroutine;
    if (!coroutine || !coroutine->WaitsOnTimerOnly())
        return;
    const int32_t updates = coroutine->UpdatesUntilResume(stepMs);
    if (updates < 2)
        return;
    // Its timer is as this update left it; the update that resumes it runs in full.
    effect.m_bAsleep = true;
    effect.m_uSleptAt = m_uEffectUpdates + 1;
    effect.m_uDueAt = m_uEffectUpdates + static_cast<uint32_t>(updates);
    coroutine->SetSleeper(this);
}

void CActorCharacter::WakeEffect(SEffect& effect)
{
    if (!effect.m_bAsleep)
        return;
    effect.m_bAsleep = false;
    // The updates left out so far: those of this step's update too once it has passed the effect.
    const int32_t index = static_cast<int32_t>(&effect - m_aEffects.begin());
    const bool passed = m_iEffectCursor >= 0 && index < m_iEffectCursor;
    const uint32_t missed = m_uEffectUpdates - effect.m_uSleptAt + (passed ? 1u : 0u);
    if (CLuaCoroutine* coroutine = effect.m_pCoroutine)
    {
        coroutine->SetSleeper(nullptr);
        coroutine->CountDown(m_fEffectStepMs, static_cast<int32_t>(missed));
    }
}

void CActorCharacter::WakeEffects()
{
    for (SEffect& effect : m_aEffects)
        WakeEffect(effect);
}

void CActorCharacter::WakeCoroutine(CLuaCoroutine& record)
{
    for (SEffect& effect : m_aEffects)
        if (effect.m_pCoroutine == &record && effect.m_bAsleep)
        {
            WakeEffect(effect);
            return;
        }
}
} // namespace Gnar
