// CCharacterAnim: a unit's animation player, held by value by the unit. Like the prop player it
// keeps the animation playing and the one easing out on the motion actor of the unit's render
// object, and defers a play while the object loads; on top of it, the walk keeps in step with
// the unit's speed, idle ("slack") animations follow the unit's status, the marks of attack
// animations play the weapon's swing sounds, the held weapon's trail follows the animation and
// a section of an animation can loop. Presentation, but for one rule: the dig animation's name
// is drawn on the shared generator, alike on every peer.
#pragma once

#include <cstdint>

#include "Common/Utils/SlotList.h"
#include "Src/Actors/Anim/AnimPlayerState.h"
#include "ZorRenderer/MotionActor.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorCharacter;

// The animation kinds scripts ask names for.
struct EAnimType
{
    enum Type : int32_t
    {
        AttackRanged = 0,
        AttackCQC = 1,
        Move = 2,
        Dig = 3,
    };
};

class CCharacterAnim
{
public:
    static constexpr int kMoveNameSize = 48;
    static constexpr int kMaxAnnotations = 16;
    static constexpr const char* kStandardSlack = "slack_01";
    static constexpr const char* kMoveCycle = "movecycle";
    static constexpr float kEaseInSeconds = 0.2f;
    static constexpr float kSlackEaseInSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.5f;
    // How long before its end an animation hands over: 0.2 s, 0.1 s with the short fade, 0.05 s
    // for the default slack.
    static constexpr float kEndMargin = 0.2f;
    static constexpr float kShortEndMargin = 0.1f;
    static constexpr float kSlackEndMargin = 0.05f;
    static constexpr int kSlackDraw = 10;

    explicit CCharacterAnim(CActorCharacter* owner);

    // Back to the state of construction (the owner stays).
    void Reset();
    // Drops the playing and the easing-out animation, their marks and the variant counts; the
    // default slack and the move animation stay.
    void ResetPlaying();

    // Plays the animation of that id with the flags (1 loop, 2 held, 8 trail, 32 marks, 64
    // ranged sounds, 256 short fade) from the start time; deferred while the object loads
    // (true). The played speed of a moving unit follows its walk. Whether a control plays.
    bool Play(uint32_t animationId, int16_t flags, float speed, float startTime);
    bool PlayLoop(const char* name, float speed, float startTime);
    // Fades the current animation out over 0.5 s (only the named one, when a name is given).
    bool StopLoop(const char* name);
    // Takes both animations off at once; the trail goes off.
    void StopAll();
    // Once per frame: a deferred play, the marks, the loop section, the fades, the ends and the
    // slack.
    void Update(float frameMs);
    // Starts the idle animation of the unit's status; nothing for a dead unit.
    bool PlaySlack();
    // The idle animation the unit falls back to (empty: the standard one); now hands over at
    // once.
    void SetDefaultSlack(const char* name, bool now);
    // The animation name for a kind, in kMoveNameSize characters.
    void GetStringAnim(int32_t kind, char* name) const;
    // Watches the current animation's marks for swing sounds, ranged ones when asked.
    void PlayAttackSounds(bool ranged, bool extra);
    SAnimRecord GetCurrent() const { return m_kCurrent; }
    const SAnimRecord& GetFading() const { return m_kFading; }
    // The unit's saved piece: the idle variant count, the default slack and the current record;
    // reading plays it again (deferred until the object loads). A piece cut short leaves the
    // player as it was.
    void Serialize(CActorCharacter* owner, ZorRenderer::Serializer s);

    // The variant counts of the unit's model.
    void SetVariantCounts(uint8_t slacks, uint8_t ranged, uint8_t closeCombat);
    // Scripts change the move animation and the loop section.
    void SetMoveName(const char* name);
    void SetLoopSection(float start, float end);

    CActorCharacter* GetOwner() const { return m_pOwner; }
    uint8_t GetSlackVariants() const { return m_uSlackVariants; }
    uint8_t GetRangedVariants() const { return m_uRangedVariants; }
    uint8_t GetCloseCombatVariants() const { return m_uCloseCombatVariants; }
    uint32_t GetDefaultSlack() const { return m_uDefaultSlack; }
    const char* GetMoveName() const { return m_szMoveName; }
    const Common::TSlotList<ZorRenderer::AnimationAnnotation>& GetAnnotations() const
    {
        return m_kAnnotations;
    }

private:
    ZorRenderer::CMotionActor* GetActor() const;
    bool IsObjectLoaded() const;
    void Remove(SAnimRecord& record);
    void FadeCurrent(float seconds);
    float GetPlayedSpeed(float speed) const;
    void SwitchTrail(bool on);
    void CollectAnnotations();
    void PlayMarks(float frameMs);
    void HandOverAtTheEnd();
    uint32_t PickSlack() const;

    CActorCharacter* m_pOwner; // not owned
    SAnimRecord m_kCurrent;
    SAnimRecord m_kFading;
    uint8_t m_uSlackVariants = 0;
    uint8_t m_uRangedVariants = 0;
    uint8_t m_uCloseCombatVariants = 0;
    uint32_t m_uDefaultSlack = 0;
    char m_szMoveName[kMoveNameSize] = {};
    Common::TSlotList<ZorRenderer::AnimationAnnotation> m_kAnnotations{kMaxAnnotations};
};
} // namespace Gnar
