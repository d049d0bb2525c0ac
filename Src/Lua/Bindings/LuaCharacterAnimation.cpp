// The script functions of characters: animations. Plays go to the unit's animation player; the
// durations and annotation times scripts wait on come from the clip registered in the model's
// animation set, alike on every peer however far its object has loaded.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Platform/Skeleton/Animation.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kNoCharacter = "No character retrieved, pointer is NULL";
// Play flags: held (the trail), kept after the end, the short fade of cut scenes.
constexpr int16_t kHeld = SAnimPlayerState::kWeaponTrail;
constexpr int16_t kKeep = SAnimPlayerState::kKeepAfterEnd;
constexpr int16_t kCutSceneFade = SAnimPlayerState::kShortFadeOut;
// A dungeon lord above this level shouts the big anger.
constexpr int32_t kBigAngerLevel = 2;

// The id of an animation is the CRC-32 of its name. Plays, clip lookups and durations by id in
// these functions hash through here, and dkLoadAnim answers the same number, so a change here must
// suit the ids under which the animation set registers its clips.
uint32_t AnimationId(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// The unit of the first argument; the message when nobody has the id and the function says so.
CActorCharacter* FindCharacter(const CLuaArgs& args, bool message)
{
    CActorCharacter* character = args.Character(1);
    if (!character && message)
        CLuaArgs::Message(kNoCharacter);
    return character;
}

// The clip registered for the animation in the set of the unit's object as its file holds it,
// loaded or not, or null.
const Skeleton::Animation* ClipOf(const CActorCharacter& character, uint32_t id)
{
    // A unit may have no render object, and an object no animation set; either case ends in null,
    // which callers treat as a clip without annotations.
    const Gfx::CObject* object = character.GetRenderObject();
    const ZorRenderer::SkeletonAnimSet* set = object ? object->GetSkeletonAnimSet() : nullptr;
    return set ? set->GetClip(id) : nullptr;
}

// Answers 0 while the unit has no render object or that object has no motion actor, so a script
// must be ready for a wait of no length.
float DurationOf(const CActorCharacter& character, uint32_t id)
{
    const Gfx::CObject* object = character.GetRenderObject();
    return object && object->GetMotionActor() ? object->GetClipDuration(id) : 0.0f;
}

// The times of the clip's annotations of that text, ascending: the first sixteen annotations of
// the clip are collected, as many as the list holds.
std::vector<float> SortedTimes(const CActorCharacter& character, const char* animation, const char* text)
{
    std::vector<float> times;
    const Skeleton::Animation* clip = ClipOf(character, AnimationId(animation));
    if (!clip)
        return times;
    const std::vector<Skeleton::Annotation>& marks = clip->GetAnnotations();
    // The cut is made in the clip's own order, before sorting and before the text is compared. Of
    // 20 annotations the last 4 are dropped, even if they are the earliest in time, and
    // annotations with other texts use up places too.
    const size_t kept = std::min(marks.size(), static_cast<size_t>(CCharacterAnim::kMaxAnnotations));
    if (kept < marks.size())
        LogMessage(LOG_POS, "Animation %s has %d annotations, only the first %d are read", animation,
                   static_cast<int>(marks.size()), CCharacterAnim::kMaxAnnotations);
    // The sort works on a copy, because the clip is only lent here and FirstTime depends on its
    // stored order.
    std::vector<Skeleton::Annotation> list(marks.begin(), marks.begin() + static_cast<long>(kept));
    std::stable_sort(list.begin(), list.end(),
                     [](const Skeleton::Annotation& a, const Skeleton::Annotation& b)
                     { return a.m_fTime < b.m_fTime; });
    // Negative times are raised to 0 after the sort, which keeps the list ascending: -0.2, -0.1
    // and 0.5 come out as 0, 0 and 0.5.
    for (const Skeleton::Annotation& mark : list)
        if (mark.m_text == text)
            times.push_back(std::max(mark.m_fTime, 0.0f));
    return times;
}

// The time of the clip's first annotation of that text, 0 when there is none.
float FirstTime(const CActorCharacter& character, const char* animation, const char* text)
{
    const Skeleton::Animation* clip = ClipOf(character, AnimationId(animation));
    if (!clip)
        return 0.0f;
    // First means first in the clip's stored order, not earliest, and all annotations are
    // searched. If the text is stored at 0.8 and then at 0.3, this answers 0.8 while SortedTimes
    // begins with 0.3. An answer of 0 can also be a real annotation at the start.
    for (const Skeleton::Annotation& mark : clip->GetAnnotations())
        if (mark.m_text == text)
            return std::max(mark.m_fTime, 0.0f);
    return 0.0f;
}

// The emote sound an animation of a cut scene plays, or null.
const char* EmoteSound(const CActorCharacter& character, const char* animation)
{
    // Copied into a string so that the comparisons below go by content and not by pointer.
    const std::string name = animation;
    if (name == "emote_angry_upset")
    {
        // This sound belongs to dungeon lords; another unit playing the same animation stays
        // silent.
        if (!character.GetLordModel())
            return nullptr;
        // The comparison is strict: a lord of level 2 still gets the small sound, one of level 3
        // the big one.
        return character.GetLevel() > kBigAngerLevel ? "emote_dl_big_angry" : "emote_dl_small_angry";
    }
    if (name == "emote_foot_tap")
        return "emote_minion_foot";
    if (name == "crazy_upset")
        return "emote_minion_crazy";
    if (name == "emote_play_music")
        return "emote_minion_music";
    return nullptr;
}

void PlayEmoteSound(const CActorCharacter& character, const char* animation)
{
    const char* sound = EmoteSound(character, animation);
    if (!sound)
        return;
    const Gfx::CObject* object = character.GetRenderObject();
    const CActorDungeon* dungeon = character.GetSession().GetDungeon(character.GetCurrentDungeon());
    // The sound needs an octree to be placed in: that of the unit's object if it has one,
    // otherwise that of the dungeon the unit is now in, and -1 when there is neither.
    const int32_t octree = object ? object->GetOctreeIndex() : dungeon ? dungeon->GetOctreeIndex() : -1;
    character.GetSession().GetHost().PlayCharacterSound(sound, octree, character.GetPosition());
}

// How Play treats a request: Plain adds the short fade and the emote sound during a cut scene,
// Keep holds the animation after its end, and IfSlack plays only over an idle animation.
enum class EPlay
{
    Plain,
    Keep,
    IfSlack,
};

// (id, name, speed, held): the animation's duration; 0 when nothing was played.
int Play(lua_State* L, const char* function, EPlay kind)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(4, 4, "nsnb");
    CActorCharacter* character = FindCharacter(args, false);
    if (!character)
        return args.PushNumber(0.0);
    const char* name = args.Text(2, "");
    const uint32_t id = AnimationId(name);
    const bool held = args.Truth(4);
    CCharacterAnim& anim = character->GetAnim();
    // The current animation must carry the idle flag. Otherwise the function leaves before
    // touching the player, so a running action is not interrupted and the script gets 0.
    if (kind == EPlay::IfSlack && !(anim.GetCurrent().m_iFlags & SAnimPlayerState::kIdle))
        return args.PushNumber(0.0);
    int16_t flags = held ? kHeld : 0;
    const bool cutScene = character->GetSession().GetActiveCutSceneZone() != nullptr;
    // Keep is tested first, so a kept animation does not get the cut scene fade. A held Plain play
    // in a cut scene carries both kHeld and kCutSceneFade; outside one it carries kHeld alone.
    if (kind == EPlay::Keep)
        flags = static_cast<int16_t>(flags | kKeep);
    else if (kind == EPlay::Plain && cutScene)
        flags = static_cast<int16_t>(flags | kCutSceneFade);
    anim.Play(id, flags, args.Float(3), 0.0f);
    if (kind == EPlay::Plain && cutScene)
        PlayEmoteSound(*character, name);
    // The duration is looked up by id alone and the speed of argument 3 does not enter: a clip of
    // 2 seconds played at speed 2 still answers 2.
    return args.PushNumber(DurationOf(*character, id));
}

// Pushes the times as a table at keys 1 .. n.
int PushTimes(lua_State* L, const std::vector<float>& times)
{
    // The size given here just reserves room. An empty list gives an empty table, so scripts can
    // loop over the answer without a test.
    lua_createtable(L, static_cast<int>(times.size()), 0);
    for (size_t i = 0; i < times.size(); ++i)
    {
        lua_pushnumber(L, times[i]);
        // lua_rawseti takes the number off the stack and leaves the table on top, ready for the
        // next round and finally as the one result.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
} // namespace

int dkGetStringAnim(lua_State* L)
{
    CLuaArgs args(L, "dkGetStringAnim", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorCharacter* character = FindCharacter(args, false);
    // Nobody draws for a unit that is not there.
    if (!character)
        return args.PushText("");
    // Zeroed first, so the answer is an empty text if GetStringAnim writes nothing.
    char name[CCharacterAnim::kMoveNameSize] = {};
    character->GetAnim().GetStringAnim(args.Int(2), name);
    return args.PushText(name);
}
int dkPlayAnim(lua_State* L)
{
    return Play(L, "dkPlayAnim", EPlay::Plain);
}
int dkPlayAnimKeep(lua_State* L)
{
    return Play(L, "dkPlayAnimKeep", EPlay::Keep);
}
// (id, name, loop start, loop end): plays at normal speed without flags and repeats a section of
// the animation; dkFinishLoop clears that section again.
int dkPlayAnimInternalLoop(lua_State* L)
{
    CLuaArgs args(L, "dkPlayAnimInternalLoop", kBadArguments);
    args.Check(4, 4, "nsnn");
    CActorCharacter* character = FindCharacter(args, false);
    if (!character)
        return args.PushNumber(0.0);
    const uint32_t id = AnimationId(args.Text(2, ""));
    CCharacterAnim& anim = character->GetAnim();
    // The section is set only once the play was accepted, since it applies to the player's current
    // animation and would otherwise land on the one already running.
    if (anim.Play(id, 0, 1.0f, 0.0f))
        anim.SetLoopSection(args.Float(3), args.Float(4));
    return args.PushNumber(DurationOf(*character, id));
}
int dkPlayAnimIfSlack(lua_State* L)
{
    return Play(L, "dkPlayAnimIfSlack", EPlay::IfSlack);
}
int dkPlayLoop(lua_State* L)
{
    CLuaArgs args(L, "dkPlayLoop", kBadArguments);
    args.Check(2, 2, "ns");
    CActorCharacter* character = FindCharacter(args, true);
    if (!character)
        return args.PushBool(false);
    return args.PushBool(character->GetAnim().PlayLoop(args.Text(2, ""), 1.0f, 0.0f));
}
int dkStopLoop(lua_State* L)
{
    CLuaArgs args(L, "dkStopLoop", kBadArguments);
    args.Check(1, 2, "ns");
    CActorCharacter* character = FindCharacter(args, true);
    if (!character)
        return args.PushBool(false);
    // A missing name is passed as null and not as an empty text, so StopLoop can tell a call
    // without a name from one that names a loop.
    return args.PushBool(character->GetAnim().StopLoop(args.IsPresent(2) ? args.Text(2, "") : nullptr));
}
int dkFinishLoop(lua_State* L)
{
    CLuaArgs args(L, "dkFinishLoop", kBadArguments);
    args.Check(1, 1, "n");
    CActorCharacter* character = FindCharacter(args, true);
    // An animation id of 0 means that nothing is playing, so there is no loop to finish and the
    // answer is false.
    if (!character || character->GetAnim().GetCurrent().m_uAnimationId == 0)
        return args.PushBool(false);
    // Overwrites the section set by dkPlayAnimInternalLoop with an empty one. The animation itself
    // is neither stopped nor replaced here.
    character->GetAnim().SetLoopSection(0.0f, 0.0f);
    return args.PushBool(true);
}
int dkLoadAnim(lua_State* L)
{
    CLuaArgs args(L, "dkLoadAnim", kBadArguments);
    args.Check(2, 2, "ns");
    CActorCharacter* character = FindCharacter(args, true);
    if (!character)
        return args.PushInt(0);
    Gfx::CObject* object = character->GetRenderObject();
    // -1 tells a unit without an object or animation set apart from an unknown id, which answers
    // 0.
    if (!object || !object->GetSkeletonAnimSet())
        return args.PushInt(-1);
    const char* name = args.Text(2, "");
    // Registered once; the file loads on the loading thread and nobody waits for it.
    object->LoadAnimation(name, name);
    // The id is an unsigned 32-bit number, and those above 2147483647 would not fit a signed
    // integer. A double holds each of them exactly.
    return args.PushNumber(static_cast<double>(AnimationId(name)));
}
int dkGetAnnotationTime(lua_State* L)
{
    CLuaArgs args(L, "dkGetAnnotationTime", kBadArguments);
    args.Check(3, -1, "nss");
    const CActorCharacter* character = FindCharacter(args, true);
    if (!character)
        return args.PushNumber(0.0);
    const char* animation = args.Text(2, "");
    const char* text = args.Text(3, "");
    // (id, animation, text, [all]): without a fourth argument that is true, the answer is one time
    // in stored order. With it, the script gets each collected time as a separate result, earliest
    // first.
    if (args.Count() != 4 || !args.Truth(4))
        return args.PushNumber(FirstTime(*character, animation, text));
    const std::vector<float> times = SortedTimes(*character, animation, text);
    // Still answers one number, so a script that assigns the result does not get nil.
    if (times.empty())
        return args.PushNumber(0.0);
    // Each time takes a slot on the Lua stack, so room is requested before pushing. If it cannot
    // be had, the script gets the earliest time alone.
    if (!lua_checkstack(L, static_cast<int>(times.size())))
        return args.PushNumber(times.front());
    for (const float time : times)
        lua_pushnumber(L, time);
    return static_cast<int>(times.size());
}
int dkGetAnnotations(lua_State* L)
{
    CLuaArgs args(L, "dkGetAnnotations", kBadArguments);
    args.Check(3, 3, "nss");
    const CActorCharacter* character = FindCharacter(args, true);
    if (!character)
        return args.PushEmptyTable();
    // The same times as the long form of dkGetAnnotationTime, but in one table, so finding none
    // gives an empty table where that function answers 0.
    return PushTimes(L, SortedTimes(*character, args.Text(2, ""), args.Text(3, "")));
}
int dkGetAnimDuration(lua_State* L)
{
    CLuaArgs args(L, "dkGetAnimDuration", kBadArguments);
    args.Check(2, 2, "ns");
    const CActorCharacter* character = FindCharacter(args, false);
    if (!character)
        return args.PushNumber(0.0);
    return args.PushNumber(DurationOf(*character, AnimationId(args.Text(2, ""))));
}
int dkSetDefaultSlack(lua_State* L)
{
    CLuaArgs args(L, "dkSetDefaultSlack", kBadArguments);
    args.Check(3, 3, "nsb");
    if (CActorCharacter* character = FindCharacter(args, false))
        character->GetAnim().SetDefaultSlack(args.Text(2, ""), args.Truth(3));
    return args.PushNothing();
}
int dkSetMoveAnim(lua_State* L)
{
    CLuaArgs args(L, "dkSetMoveAnim", kBadArguments);
    args.Check(2, 2, "ns");
    CActorCharacter* character = FindCharacter(args, false);
    if (!character)
        return args.PushBool(false);
    // The move name keeps 47 characters.
    const std::string name = std::string(args.Text(2, "")).substr(0, CCharacterAnim::kMoveNameSize - 1);
    // The name is compared after it has been cut to length. Otherwise a name of 60 characters
    // would differ from its stored 47 on each call and be reported as a change every time. True
    // therefore means that the move name really changed.
    if (name == character->GetAnim().GetMoveName())
        return args.PushBool(false);
    character->GetAnim().SetMoveName(name.c_str());
    return args.PushBool(true);
}
} // namespace Gnar::LuaBindings
