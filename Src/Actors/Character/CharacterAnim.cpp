// A unit's animation player: playing and fading on the motion actor of the unit's object, the
// walk speed, the slacks by status, the marks of attack animations, the loop section, the
// trail, the names scripts ask for, and its saved piece.
#include "Src/Actors/Character/CharacterAnim.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar
{
namespace
{
// A loop start at or below this counts as no section, so a start of 0 never makes Update jump
// back.
constexpr float kLoopSectionStart = 0.001f;
constexpr const char* kWarningLine =
    "====================================WARNING=========================================";

// Animations go by the hash of their name. The same hash serves for playing, for comparing and for
// the saved piece, so changing the seed would break saved ids.
uint32_t AnimationIdOf(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// The three training slacks, hashed once.
struct STrainingSlacks
{
    uint32_t m_uPunchingBag = AnimationIdOf("training_punchingbag_slack_01");
    uint32_t m_uTarget = AnimationIdOf("training_target_slack_01");
    uint32_t m_uWheel = AnimationIdOf("training_wheel_slack_01");

    bool Has(uint32_t id) const { return id == m_uPunchingBag || id == m_uTarget || id == m_uWheel; }
};

const STrainingSlacks& TrainingSlacks()
{
    // Built on first use and then shared by all units.
    static const STrainingSlacks s_slacks;
    return s_slacks;
}

// The target must hold kMoveNameSize characters; longer text is cut and still ends in a null.
void CopyName(char* name, const char* text)
{
    std::snprintf(name, CCharacterAnim::kMoveNameSize, "%s", text);
}
} // namespace

CCharacterAnim::CCharacterAnim(CActorCharacter* owner) : m_pOwner(owner)
{
    Reset();
}

// Goes further than ResetPlaying, which keeps the default slack and the move name.
void CCharacterAnim::Reset()
{
    ResetPlaying();
    m_uDefaultSlack = AnimationIdOf(kStandardSlack);
    CopyName(m_szMoveName, kMoveCycle);
}

void CCharacterAnim::ResetPlaying()
{
    // The records are only forgotten here; StopAll is what stops their controls.
    m_kCurrent = {};
    m_kFading = {};
    m_uSlackVariants = 0;
    m_uRangedVariants = 0;
    m_uCloseCombatVariants = 0;
    m_kAnnotations.Clear();
}

void CCharacterAnim::SetVariantCounts(uint8_t slacks, uint8_t ranged, uint8_t closeCombat)
{
    m_uSlackVariants = slacks;
    m_uRangedVariants = ranged;
    m_uCloseCombatVariants = closeCombat;
}

void CCharacterAnim::SetMoveName(const char* name)
{
    // A null name is stored as an empty one.
    CopyName(m_szMoveName, name ? name : "");
}

void CCharacterAnim::SetLoopSection(float start, float end)
{
    // The section lives in the current record, which Play replaces, so it has to be set after the
    // animation is started.
    m_kCurrent.m_fLoopStart = start;
    m_kCurrent.m_fLoopEnd = end;
}

ZorRenderer::CMotionActor* CCharacterAnim::GetActor() const
{
    const Gfx::CObject* object = m_pOwner ? m_pOwner->GetRenderObject() : nullptr;
    return object ? object->GetMotionActor() : nullptr;
}

bool CCharacterAnim::IsObjectLoaded() const
{
    const Gfx::CObject* object = m_pOwner ? m_pOwner->GetRenderObject() : nullptr;
    return object && object->IsLoaded();
}

// Cuts the animation off at once, without easing out. The record is cleared even when there is no
// motion actor to tell.
void CCharacterAnim::Remove(SAnimRecord& record)
{
    if (ZorRenderer::CMotionActor* actor = GetActor(); actor && record.m_pControl)
        actor->StopAnimation(record.m_pControl);
    record = SAnimRecord();
}

void CCharacterAnim::FadeCurrent(float seconds)
{
    // Overwrites the fading record without stopping it, so callers first remove whatever is still
    // fading there. There is room for one fading animation besides the current one.
    m_kFading = m_kCurrent;
    if (m_kFading.m_pControl)
        m_kFading.m_pControl->EaseOut(seconds);
    m_kCurrent = SAnimRecord();
}

// While the unit moves, the speed asked for gives way to one that matches its steps to the ground
// it covers.
float CCharacterAnim::GetPlayedSpeed(float speed) const
{
    if (!m_pOwner || !m_pOwner->HasStatus(ECharacterStatus::Moving))
        return speed;
    const CCombatStats* stats = m_pOwner->GetCombatStats();
    const int32_t modifier = stats ? stats->GetSpeedModifier() : 0;
    // The modifier is a percentage on top of 100, added in 64 bits so that it cannot overflow.
    // With speed 4 and modifier 50 the walk is 150 * 4 / 100 = 6; against a reference of 3 the
    // animation plays at 2.0.
    const float walk = static_cast<float>(int64_t(100) + modifier) * m_pOwner->GetData().m_fSpeed / 100.0f;
    const CDataSheet_Model* model = m_pOwner->GetModelSheet();
    const float scale = m_pOwner->GetSheet() ? m_pOwner->GetSheet()->Scale : 1.0f;
    const float reference = (model ? model->AnimationSpeed : 0.0f) * scale;
    // A model without a reference speed plays at the speed asked for.
    return reference != 0.0f ? walk / reference : 1.0f;
}

void CCharacterAnim::SwitchTrail(bool on)
{
    CActorWeapon* weapon = m_pOwner ? m_pOwner->GetHand(0) : nullptr;
    Gfx::CObject* object = weapon ? weapon->GetObject() : nullptr;
    // Only the first hand has its trail switched here, and only on a change. The flag is kept in
    // the weapon, so it goes with the slot and not with the animation.
    if (!object || weapon->IsTrailOn() == on)
        return;
    object->SetTrailActive(on);
    weapon->SetTrailOn(on);
}

void CCharacterAnim::CollectAnnotations()
{
    m_kAnnotations.Clear();
    std::vector<ZorRenderer::AnimationAnnotation> marks;
    if (const ZorRenderer::CMotionActor* actor = GetActor())
        actor->GetAnnotations(m_kCurrent.m_uAnimationId, marks);
    // Sorted before the cut below, so that the marks kept are the earliest ones; marks at the same
    // time stay in their order.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ZorRenderer::AnimationAnnotation& a, const ZorRenderer::AnimationAnnotation& b)
                     { return a.m_fTime < b.m_fTime; });
    // The list holds sixteen: later marks are dropped.
    for (size_t i = 0; i < marks.size() && i < static_cast<size_t>(kMaxAnnotations); ++i)
        m_kAnnotations.Append(marks[i]);
}

// Starts an animation and eases the old one out beneath it. True means it is playing or waiting
// for the object to load; false means the actor could not start it.
bool CCharacterAnim::Play(uint32_t animationId, int16_t flags, float speed, float startTime)
{
    // Nothing can play on an object that has not loaded. The request is stored in the current
    // record with the deferred flag, and Update asks again each frame.
    if (!IsObjectLoaded())
    {
        m_kCurrent = SAnimRecord();
        m_kCurrent.m_uAnimationId = animationId;
        m_kCurrent.m_fSpeed = speed;
        m_kCurrent.m_fPosition = startTime;
        m_kCurrent.m_iFlags = static_cast<int16_t>(flags | SAnimPlayerState::kDeferredStart);
        return true;
    }
    // Asking for a loop that already runs keeps it going without a jump; the new speed and start
    // time are ignored.
    if (m_kCurrent.m_pControl && animationId == m_kCurrent.m_uAnimationId &&
        (flags & SAnimPlayerState::kLoop) && (m_kCurrent.m_iFlags & SAnimPlayerState::kLoop))
        return true;
    if (m_kFading.m_pControl)
    {
        // Makes room for the fade below. If the animation asked for is the one fading, the current
        // one is cut and the fading one goes on easing out. Otherwise the older fade is cut and
        // the current one takes its place.
        if (m_kFading.m_uAnimationId == animationId)
            Remove(m_kCurrent);
        else
            Remove(m_kFading);
    }
    if (m_kCurrent.m_pControl)
        FadeCurrent(kFadeSeconds);
    ZorRenderer::CMotionActor* actor = GetActor();
    Skeleton::AnimationControl* control =
        actor ? actor->PlayAnimation(animationId, (flags & SAnimPlayerState::kLoop) != 0, kEaseInSeconds,
                                     GetPlayedSpeed(speed), false, true)
              : nullptr;
    if (control)
    {
        m_kCurrent = SAnimRecord();
        m_kCurrent.m_pControl = control;
        m_kCurrent.m_uAnimationId = animationId;
        // The speed asked for is stored, not the one adjusted for walking, so a restored animation
        // has it worked out afresh.
        m_kCurrent.m_fSpeed = speed;
        m_kCurrent.m_iFlags = flags;
        control->SetLocalTime(startTime);
    }
    // Runs for every start, so an animation without the flag switches off the trail of the one
    // before.
    SwitchTrail((flags & SAnimPlayerState::kWeaponTrail) != 0);
    // Has to follow the new record, since the marks are looked up by its animation id.
    if (flags & SAnimPlayerState::kEventsCollected)
        CollectAnnotations();
    return m_kCurrent.m_pControl != nullptr;
}

bool CCharacterAnim::PlayLoop(const char* name, float speed, float startTime)
{
    return Play(AnimationIdOf(name), SAnimPlayerState::kLoop, speed, startTime);
}

bool CCharacterAnim::StopLoop(const char* name)
{
    // A null name stops whatever is playing, and a given name must match the current animation. No
    // slack is started here: the next Update finds nothing playing and does that.
    if (!m_kCurrent.m_pControl || (name && AnimationIdOf(name) != m_kCurrent.m_uAnimationId))
        return false;
    Remove(m_kFading);
    FadeCurrent(kFadeSeconds);
    return true;
}

void CCharacterAnim::StopAll()
{
    // Both are cut at once, with no fade.
    Remove(m_kCurrent);
    Remove(m_kFading);
    SwitchTrail(false);
}

// Needs a current control, which Update checks. It looks ahead over the coming frame, so that a
// sound falls within the frame its mark belongs to.
void CCharacterAnim::PlayMarks(float frameMs)
{
    const float now = m_kCurrent.m_pControl->GetLocalTime();
    const float until = now + frameMs * 0.001f;
    const bool ranged = (m_kCurrent.m_iFlags & SAnimPlayerState::kRangedSounds) != 0;
    for (int i = 0; i < m_kAnnotations.Count(); ++i)
    {
        const ZorRenderer::AnimationAnnotation& mark = m_kAnnotations.GetAt(i);
        // The window leaves out its start and takes in its end, so neighbouring windows do not
        // share a mark. At 0.500 s with a 16 ms frame it reaches 0.516: a mark at 0.510 sounds
        // now, and one at 0.500 belonged to the window before.
        if (!(now < mark.m_fTime && mark.m_fTime <= until))
            continue;
        const std::string text = mark.m_szText ? mark.m_szText : "";
        // A "hit" mark sounds only for ranged attacks, while a "sound" mark serves both kinds.
        if (text == "hit" && ranged)
            m_pOwner->PlaySwingSound(true);
        else if (text == "sound")
            m_pOwner->PlaySwingSound(ranged);
    }
}

// Lets go of a one-shot animation shortly before it ends. The record left empty makes Update start
// a slack in the same frame, so the two blend.
void CCharacterAnim::HandOverAtTheEnd()
{
    Skeleton::AnimationControl* control = m_kCurrent.m_pControl;
    // An animation that lost its binding or has already eased out has nothing left to fade.
    if (!control->GetBinding() || control->IsEasedOut())
    {
        Remove(m_kCurrent);
        return;
    }
    if (m_kCurrent.m_iFlags & SAnimPlayerState::kLoop)
        return;
    const float margin =
        (m_kCurrent.m_iFlags & SAnimPlayerState::kShortFadeOut) ? kShortEndMargin : kEndMargin;
    const float left = control->GetDuration() - control->GetLocalTime();
    // The default slack has its own point of hand-over, but the fade below still takes the
    // ordinary margin.
    const float handOver = m_kCurrent.m_uAnimationId == m_uDefaultSlack ? kSlackEndMargin : margin;
    if (left > handOver)
        return;
    // FadeCurrent would otherwise overwrite a fade that is still running.
    Remove(m_kFading);
    FadeCurrent(margin);
}

void CCharacterAnim::Update(float frameMs)
{
    if (m_kCurrent.IsPending())
    {
        // Nothing more this frame, whether the object has loaded or not.
        const SAnimRecord request = m_kCurrent;
        // Worked from a copy because Play writes the current record itself.
        m_kCurrent = SAnimRecord();
        // The deferred flag is taken off for the try; Play puts it back if the object still has
        // not loaded, and the request waits another frame.
        Play(request.m_uAnimationId,
             static_cast<int16_t>(request.m_iFlags & ~SAnimPlayerState::kDeferredStart), request.m_fSpeed,
             request.m_fPosition);
        // A restored section loops on, and waits on with the request.
        if (m_kCurrent.m_uAnimationId == request.m_uAnimationId)
            SetLoopSection(request.m_fLoopStart, request.m_fLoopEnd);
        return;
    }
    if (Skeleton::AnimationControl* control = m_kCurrent.m_pControl)
    {
        // Comes before the jump of the loop section, because the marks are measured from the local
        // time as it stands.
        if (m_kCurrent.m_iFlags & SAnimPlayerState::kEventsCollected)
            PlayMarks(frameMs);
        // With a section from 0.5 to 1.2, a local time of 1.25 goes back to 0.5.
        if (m_kCurrent.m_fLoopStart > kLoopSectionStart && control->GetLocalTime() >= m_kCurrent.m_fLoopEnd)
            control->SetLocalTime(m_kCurrent.m_fLoopStart);
    }
    if (m_kFading.m_pControl && m_kFading.m_pControl->IsEasedOut())
        Remove(m_kFading);
    // With the keep flag the unit stays in the animation's last pose until something else is
    // played.
    if (m_kCurrent.m_pControl && !(m_kCurrent.m_iFlags & SAnimPlayerState::kKeepAfterEnd))
        HandOverAtTheEnd();
    // Catches every way of having nothing to play: a hand-over just now, a stopped loop or a start
    // that failed.
    if (!m_kCurrent.m_pControl)
        PlaySlack();
}

uint32_t CCharacterAnim::PickSlack() const
{
    // A default slack other than the standard one wins over every status below.
    if (m_uDefaultSlack != AnimationIdOf(kStandardSlack))
        return m_uDefaultSlack;
    // The order is the priority: a fighting unit that also holds a tool shows the fighting slack.
    if (m_pOwner->HasStatus(ECharacterStatus::Fighting | ECharacterStatus::FightingProp))
        return AnimationIdOf("slack_fight");
    if (m_pOwner->HasStatus(ECharacterStatus::HoldingTool))
        return AnimationIdOf("slack_tools");
    if (m_pOwner->HasStatus(ECharacterStatus::HoldingBag))
        return AnimationIdOf("slack_bag_01");
    if (m_pOwner->HasStatus(ECharacterStatus::Striking))
        return AnimationIdOf("strike");
    const uint32_t r = m_pOwner->GetSession().GetHost().GetCosmeticRandom().Rand32Range(kSlackDraw, 1);
    // Draws beyond the variants fall back to the first, which makes it the most common when there
    // are few. With three variants, draws 1 and 2 give "slack_02" and "slack_03" and any higher
    // draw gives "slack_01".
    const uint32_t variant = r + 1 <= m_uSlackVariants ? r + 1 : 1;
    char name[16];
    std::snprintf(name, sizeof(name), "slack_0%d", static_cast<int>(variant));
    return AnimationIdOf(name);
}

bool CCharacterAnim::PlaySlack()
{
    // A dead unit gets no slack, so its last animation is not followed by an idle one.
    if (!m_pOwner || m_pOwner->HasStatus(ECharacterStatus::Dead))
        return false;
    SwitchTrail(false);
    const uint32_t id = PickSlack();
    Remove(m_kCurrent);
    m_kCurrent.m_uAnimationId = id;
    m_kCurrent.m_fSpeed = 1.0f;
    // As in Play, the choice waits in the record until the object has loaded; the variant picked
    // now is the one that will start.
    if (!IsObjectLoaded())
    {
        m_kCurrent.m_iFlags = SAnimPlayerState::kIdle | SAnimPlayerState::kDeferredStart;
        return true;
    }
    ZorRenderer::CMotionActor* actor = GetActor();
    // Played once and not as a loop, so that each end leads to a new pick and the variants
    // alternate.
    m_kCurrent.m_pControl =
        actor ? actor->PlayAnimation(id, false, kSlackEaseInSeconds, 1.0f, false, true) : nullptr;
    if (!m_kCurrent.m_pControl)
    {
        // Cleared so that the next Update sees nothing playing and tries again.
        m_kCurrent = SAnimRecord();
        return false;
    }
    m_kCurrent.m_iFlags = SAnimPlayerState::kIdle;
    return true;
}

// Sets the slack the unit falls back to; a null or empty name brings back the standard one. With
// now it is shown at once, otherwise only when the current animation hands over.
void CCharacterAnim::SetDefaultSlack(const char* name, bool now)
{
    const STrainingSlacks& training = TrainingSlacks();
    uint32_t id = AnimationIdOf(kStandardSlack);
    if (name && *name)
    {
        id = AnimationIdOf(name);
        // 1.0 stands for no change and sends nothing to the render thread. The choice depends on
        // the slack being left as well as the new one, so m_uDefaultSlack is replaced only
        // afterwards.
        float factor = 1.0f;
        if (id == training.m_uPunchingBag)
            factor = -1.0f;
        else if (id == training.m_uTarget || id == training.m_uWheel)
            factor = 0.0f;
        else if (training.Has(m_uDefaultSlack))
            factor = -1.0f;
        Gfx::CObject* object = m_pOwner ? m_pOwner->GetRenderObject() : nullptr;
        Gfx::CRenderer* renderer = CGame::GetInstance().GetRenderer();
        ZorRenderer::RenderThread* thread = renderer ? renderer->GetRenderThread() : nullptr;
        if (factor != 1.0f && object && thread)
            thread->ScaleNodeOffset(&object->GetLink(), factor);
    }
    m_uDefaultSlack = id;
    if (!now)
        return;
    Remove(m_kFading);
    // The current animation is faded here because PlaySlack would cut it off at once.
    FadeCurrent(kEndMargin);
    PlaySlack();
}

// Writes the name into the caller's buffer, which must hold kMoveNameSize characters. The variant
// counts only tell whether the unit has such an animation at all; the name given is that of the
// first variant.
void CCharacterAnim::GetStringAnim(int32_t kind, char* name) const
{
    const char* sheet = m_pOwner && m_pOwner->GetSheet() ? m_pOwner->GetSheet()->GetName() : "";
    switch (kind)
    {
    case EAnimType::AttackRanged:
        if (m_uRangedVariants != 0)
        {
            CopyName(name, "attack_ranged_01");
            return;
        }
        LogMessage(LOG_POS, "%s", kWarningLine);
        LogMessage(LOG_POS, "Character = %s, Does not Have any RANGED anims", sheet);
        LogMessage(LOG_POS, "%s", kWarningLine);
        // A unit without ranged animations borrows the first close-combat one, without a look at
        // that count.
        CopyName(name, "attack_cqc_01");
        return;
    case EAnimType::AttackCQC:
        if (m_uCloseCombatVariants != 0)
        {
            CopyName(name, "attack_cqc_01");
            return;
        }
        LogMessage(LOG_POS, "%s", kWarningLine);
        LogMessage(LOG_POS, "Character = %s, Does not Have any CQC anims", sheet);
        LogMessage(LOG_POS, "%s", kWarningLine);
        CopyName(name, "attack_01");
        return;
    case EAnimType::Move:
        CopyName(name, m_szMoveName);
        return;
    // Each call takes one draw from the shared generator, so an extra or a skipped call would set
    // the peers apart. Of the draws 1 to 100, those above 7 give "digup_01" and the other seven
    // "digup_02".
    case EAnimType::Dig:
    {
        // A rule: the shared generator, in the same order on every peer.
        const uint32_t draw = m_pOwner->GetSession().GetHost().GetRandom().Rand32Range(100, 1);
        CopyName(name, draw > 7 ? "digup_01" : "digup_02");
        return;
    }
    default:
        Common::ShowAssert("incorrect anim type");
        CopyName(name, "");
    }
}

void CCharacterAnim::PlayAttackSounds(bool ranged, bool extra)
{
    // Flags are only added to the running animation, so this has to follow the Play that starts
    // the attack; the next Play brings its own flags.
    int16_t flags = static_cast<int16_t>(m_kCurrent.m_iFlags | SAnimPlayerState::kEventsCollected);
    if (ranged)
        flags = static_cast<int16_t>(flags | SAnimPlayerState::kRangedSounds);
    if (extra)
        flags = static_cast<int16_t>(flags | SAnimPlayerState::kExtraSounds);
    m_kCurrent.m_iFlags = flags;
    // If the attack is still waiting for its object, the flag set above stays in the request and
    // Play collects the marks once it starts.
    CollectAnnotations();
}

void CCharacterAnim::Serialize(CActorCharacter* owner, ZorRenderer::Serializer s)
{
    m_pOwner = owner;
    // The position in the record is that of the last start, so the live time is put there just
    // before saving.
    if (!s.IsReading() && m_kCurrent.m_pControl)
        m_kCurrent.m_fPosition = m_kCurrent.m_pControl->GetLocalTime();
    // Read into copies: a piece cut short leaves the player as it was.
    uint8_t slacks = m_uSlackVariants;
    uint32_t defaultSlack = m_uDefaultSlack;
    SAnimPlayerState state = m_kCurrent;
    // The order of these three is the saved format. The ranged and close-combat counts and the
    // fading animation are not part of it.
    s.SerializeByte(&slacks);
    s.SerializeUInt(&defaultSlack);
    SerializeAnimPlayerState(state, s);
    // Writing is done here. A failed read also leaves, before any member but the owner has
    // changed.
    if (!s.IsReading() || s.HasFailed())
        return;
    m_uSlackVariants = slacks;
    m_uDefaultSlack = defaultSlack;
    // Nothing played when it was saved: nothing to play again.
    if (state.m_uAnimationId == 0)
    {
        m_kCurrent = SAnimRecord();
        return;
    }
    // The saved deferred flag says nothing about the object as it is now; Play sets it anew if
    // needed.
    Play(state.m_uAnimationId, static_cast<int16_t>(state.m_iFlags & ~SAnimPlayerState::kDeferredStart),
         state.m_fSpeed, state.m_fPosition);
    // Comes after Play, which would wipe it. If the start is deferred, the section waits in the
    // record and Update carries it over.
    SetLoopSection(state.m_fLoopStart, state.m_fLoopEnd);
}
} // namespace Gnar
