// The prop animation player: playing and fading on the object's motion actor, the idle
// variants, and its saved piece.
#include "Src/Actors/Anim/PropAnim.h"

#include <cmath>
#include <cstdio>

#include "Common/Crc32.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/Object.h"
#include "ZorRenderer/MotionActor.h"

namespace Gnar
{
namespace
{
// Two records carry the work: the current animation and the one easing out, with their controls
// living on the object's motion actor. A play request starts a control at once or, while the
// object is not loaded, waits in the current record until Update finds it loaded. Update, meant to
// run once per frame, then clears finished fades, moves an ending animation into the fading record
// and tries an idle when nothing is current. Saving refreshes the position from the live control,
// and reading goes back through the same play path.
constexpr float kSameSpeed = 0.0001f;
constexpr const char* kIdle = "idle";

uint32_t AnimationIdOf(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}
} // namespace

ZorRenderer::CMotionActor* CPropAnim::GetActor() const
{
    return m_pObject ? m_pObject->GetMotionActor() : nullptr;
}

bool CPropAnim::IsObjectLoaded() const
{
    return m_pObject && m_pObject->IsLoaded();
}

void CPropAnim::Remove(SAnimRecord& record)
{
    if (ZorRenderer::CMotionActor* actor = GetActor(); actor && record.m_pControl)
        actor->StopAnimation(record.m_pControl);
    record = SAnimRecord();
}

void CPropAnim::FadeCurrent(float seconds)
{
    // The fading record is overwritten without stopping the control it held, so callers must empty
    // it first, or that control would stay on the actor with no record pointing to it.
    m_fading = m_current;
    if (m_fading.m_pControl)
        m_fading.m_pControl->EaseOut(seconds);
    m_current = SAnimRecord();
}

bool CPropAnim::Play(uint32_t animationId, int16_t flags, float speed, float startTime, bool restart)
{
    // A player without an object lands here too. A newer request replaces an earlier one, and true
    // means accepted, not yet playing.
    if (!IsObjectLoaded())
    {
        m_current = SAnimRecord();
        m_current.m_uAnimationId = animationId;
        m_current.m_fSpeed = speed;
        m_current.m_fPosition = startTime;
        m_current.m_iFlags = static_cast<int16_t>(flags | SAnimPlayerState::kDeferredStart);
        return true;
    }
    if (restart)
        Remove(m_current);
    if (m_current.m_pControl && animationId == m_current.m_uAnimationId)
    {
        if ((flags & SAnimPlayerState::kLoop) && (m_current.m_iFlags & SAnimPlayerState::kLoop))
            return true;
        // If the speed changed, say from 1.0 to 1.5, the clip resumes from its local time; at an
        // equal speed it begins again at startTime. With a speed of 0 or less the old control is
        // handled below like that of a different animation.
        if (speed > 0.0f)
        {
            if (std::fabs(speed - m_current.m_fSpeed) > kSameSpeed)
                startTime = m_current.m_pControl->GetLocalTime();
            Remove(m_current);
        }
    }
    // There is one fading slot, so one of the two goes at once: the current animation if the
    // fading one has the requested id, otherwise the fading one. The fade below then never
    // overwrites a live fading control.
    if (m_fading.m_pControl)
    {
        if (m_fading.m_uAnimationId == animationId)
            Remove(m_current);
        else
            Remove(m_fading);
    }
    if (m_current.m_pControl)
        FadeCurrent(kFadeSeconds);
    ZorRenderer::CMotionActor* actor = GetActor();
    Skeleton::AnimationControl* control =
        actor ? actor->PlayAnimation(animationId, (flags & SAnimPlayerState::kLoop) != 0, kEaseInSeconds,
                                     speed, false, true)
              : nullptr;
    // By now the previous animation is removed or fading, so a failed start does not bring it
    // back.
    if (!control)
        return false;
    m_current = SAnimRecord();
    m_current.m_pControl = control;
    m_current.m_uAnimationId = animationId;
    m_current.m_fSpeed = speed;
    m_current.m_iFlags = flags;
    if (startTime != 0.0f)
        control->SetLocalTime(startTime);
    return true;
}

bool CPropAnim::PlayByName(const char* name, int16_t flags, float speed, float startTime)
{
    return Play(AnimationIdOf(name), flags, speed, startTime, false);
}

bool CPropAnim::PlayForDuration(const char* name, int16_t flags, float duration, float startTime)
{
    const uint32_t id = AnimationIdOf(name);
    // The length comes from the registered clip, alike on every peer.
    const float length = m_pObject ? m_pObject->GetClipDuration(id) : 0.0f;
    // A 2 s clip asked to last 4 s plays at 0.5.
    const float speed = duration > 0.0f && length > 0.0f ? length / duration : 1.0f;
    return Play(id, flags, speed, startTime, false);
}

bool CPropAnim::Stop()
{
    if (!m_current.m_pControl)
        return false;
    Remove(m_fading);
    FadeCurrent(kFadeSeconds);
    return true;
}

bool CPropAnim::SetPlaySpeed(float speed)
{
    if (!m_current.m_pControl)
        return false;
    m_current.m_pControl->SetPlaybackSpeed(speed);
    // Must match the control: the end test takes the direction from its sign, and Play compares
    // new requests with it.
    m_current.m_fSpeed = speed;
    return true;
}

bool CPropAnim::HasReachedItsEnd(float& margin) const
{
    // Needs a current control; Update checks for one before calling.
    const Skeleton::AnimationControl* control = m_current.m_pControl;
    if ((m_current.m_iFlags & SAnimPlayerState::kLoop) || !control->GetBinding())
        return false;
    const bool forward = m_current.m_fSpeed >= 0.0f;
    margin = (m_current.m_iFlags & SAnimPlayerState::kShortFadeOut)
                 ? 0.0f
                 : (forward ? kForwardMargin : kBackwardMargin);
    const float time = control->GetLocalTime();
    // Forwards, a 2 s clip with the 0.2 s margin counts as ending from 1.8 s on. Backwards, it
    // does so inside the last 0.05 s before its start.
    if (forward)
        return time + margin >= control->GetDuration();
    return time > 0.0f && time <= margin;
}

void CPropAnim::Update()
{
    if (!m_pObject)
        return;
    // Comes before the loaded test, so a load completed here lets a deferred play start in the
    // same frame.
    m_pObject->Update();
    if (!m_pObject->IsLoaded())
        return;
    if (m_current.IsPending())
    {
        // Copied and cleared before playing, so a request whose animation cannot start is not
        // tried again every frame.
        const SAnimRecord request = m_current;
        m_current = SAnimRecord();
        Play(request.m_uAnimationId,
             static_cast<int16_t>(request.m_iFlags & ~SAnimPlayerState::kDeferredStart), request.m_fSpeed,
             request.m_fPosition, false);
        return;
    }
    if (m_fading.m_pControl && m_fading.m_pControl->IsEasedOut())
        Remove(m_fading);
    // A held animation stays current after its end, which also keeps idles from starting.
    if (m_current.m_pControl && !(m_current.m_iFlags & SAnimPlayerState::kKeepAfterEnd))
    {
        float margin = 0.0f;
        if (m_current.m_pControl->IsEasedOut())
            Remove(m_current);
        else if (HasReachedItsEnd(margin))
        {
            // Frees the fading slot that the next call overwrites.
            Remove(m_fading);
            FadeCurrent(margin);
        }
    }
    if (!m_current.m_pControl)
        PlayIdle();
}

float CPropAnim::IdleStartTime(uint32_t animationId, Common::CRandom& random) const
{
    if (m_bStarted)
        return 0.0f;
    const ZorRenderer::CMotionActor* actor = GetActor();
    const float duration = actor ? actor->GetAnimationDuration(animationId) : 0.0f;
    // The fraction is cut off: a 2.5 s clip gives 250, and the draw is divided back into seconds.
    const auto hundredths = static_cast<uint32_t>(duration * 100.0f);
    // A clip shorter than a hundredth starts at its beginning, without a draw.
    if (hundredths < 1)
        return 0.0f;
    return static_cast<float>(random.Rand32Range(hundredths, 1)) / 100.0f;
}

void CPropAnim::PlayIdle()
{
    Common::CRandom& random = CGame::GetInstance().GetInterfaceRandom();
    if (m_uIdleAnimations == 1)
    {
        const uint32_t id = AnimationIdOf(kIdle);
        Play(id, SAnimPlayerState::kLoop, 1.0f, IdleStartTime(id, random), false);
    }
    else if (m_uIdleAnimations >= 2)
    {
        // With a count of 3, a draw of 2 plays idle_02, while 3 or more falls back to the plain
        // idle, which therefore comes up more often than a numbered one.
        const uint32_t variant = random.Rand32Range(kIdleVariantDraw, 1);
        char name[16];
        if (variant < m_uIdleAnimations)
            std::snprintf(name, sizeof(name), "idle_0%d", static_cast<int>(variant));
        else
            std::snprintf(name, sizeof(name), "%s", kIdle);
        if (variant == 1 && !m_idleSound.empty())
            PlayIdleSound();
        const uint32_t id = AnimationIdOf(name);
        // Without the loop flag the variant ends and Update draws again. The short fade-out flag
        // makes its margin 0, so it runs to its full length first.
        Play(id, SAnimPlayerState::kShortFadeOut, 1.0f, IdleStartTime(id, random), false);
    }
    // Set only after the start time was chosen, so later idles begin at 0.
    m_bStarted = true;
}

void CPropAnim::PlayIdleSound() const
{
    CGameSound* sound = CGame::GetInstance().GetSound();
    if (!sound || !m_pObject)
        return;
    sound->Play3DSound(m_idleSound.c_str(), m_pObject->GetOctreeIndex(), m_pObject->GetLink().GetPosition(),
                       false, 1.0f, 0.0f, kIdleSoundMinDistance, kIdleSoundMaxDistance, 2);
}

void CPropAnim::Serialize(Gfx::CObject* owner, ZorRenderer::Serializer s)
{
    m_pObject = owner;
    // The stored position does not advance during play, so the live time is fetched before
    // writing.
    if (!s.IsReading() && m_current.m_pControl)
        m_current.m_fPosition = m_current.m_pControl->GetLocalTime();
    // Read into a copy: a piece cut short leaves the player as it was.
    SAnimPlayerState state = m_current;
    SerializeAnimPlayerState(state, s);
    if (!s.IsReading() || s.HasFailed())
        return;
    // Nothing played when it was saved: nothing to play again.
    if (state.m_uAnimationId == 0)
    {
        m_current = SAnimRecord();
        return;
    }
    // The saved deferred bit is dropped because Play sets it again itself if the object is still
    // loading.
    Play(state.m_uAnimationId, static_cast<int16_t>(state.m_iFlags & ~SAnimPlayerState::kDeferredStart),
         state.m_fSpeed, state.m_fPosition, false);
}
} // namespace Gnar
