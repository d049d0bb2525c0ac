// The script functions of sounds, voices and music. They only drive what this machine plays:
// no lockstep state reads a channel (another player's dungeon answers -1), so scripts keep
// channels to stop sounds, never to decide. The music ids the world keeps are set alike on
// every peer.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Sound/SoundManagerImpl.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kBad = "Bad arguments";
constexpr float kMusicFade = 6.0f;
constexpr float kMinDistance = 250.0f;
constexpr float kMaxDistance = 2500.0f;
constexpr float kVoiceMinDistance = 500.0f;
constexpr float kVoiceMaxDistance = 10000.0f;
constexpr float kFadeSeconds = 1.0f;
// Sounds of the world play in the category of units' sounds.
constexpr int kWorldCategory = 2;
constexpr int kChannels = 128;
constexpr int32_t kLastVoice = DLVoice_Rezz;

// The application object's sound service, while a world runs.
CGameSound* Sound(const CLuaArgs& args)
{
    return args.World() ? CGame::GetInstance().GetSound() : nullptr;
}

CSoundManagerImpl* Manager(const CLuaArgs& args)
{
    CGameSound* sound = Sound(args);
    return sound ? sound->GetSoundManager() : nullptr;
}

// The octree of the dungeon, -1 for none.
int OctreeOf(const CLuaArgs& args, int32_t dungeon)
{
    CActorSession* world = args.World();
    const CActorDungeon* found = world ? world->GetDungeon(dungeon) : nullptr;
    return found ? found->GetOctreeIndex() : -1;
}

// A flag argument that is on when it is a number other than 0.
bool NumberFlag(const CLuaArgs& args, int index)
{
    return args.IsNumber(index) && args.Number(index) != 0.0;
}

// (name, loop): the music or the event music; the world keeps its id.
int PlayMusic(lua_State* L, const char* name, bool event)
{
    CLuaArgs args(L, name, kBad);
    args.Check(1, 2, "s");
    if (args.Count() < 1)
        return args.PushNothing();
    const char* music = args.Text(1);
    const bool loop = args.Truth(2, true);
    if (CActorSession* world = args.World())
    {
        const uint32_t id = CGameSound::GetSoundId(music);
        world->SetMusic(event ? world->GetCurrentMusic() : id, event ? id : world->GetEventMusic());
    }
    if (CGameSound* sound = Sound(args))
        sound->PlayMusic(music, event, loop, kMusicFade);
    return args.PushNothing();
}

int StopMusic(lua_State* L, const char* name, bool event)
{
    CLuaArgs args(L, name, kBad);
    args.Check(0, 0, "");
    if (CSoundManagerImpl* manager = Manager(args))
        manager->StopMusic(event);
    if (CActorSession* world = args.World())
        world->SetMusic(event ? world->GetCurrentMusic() : 0, event ? 0 : world->GetEventMusic());
    return args.PushNothing();
}

// The prop of a generic id in a dungeon, or null.
CDungeonProps* PropOf(const CLuaArgs& args, int dungeonIndex, int propIndex)
{
    CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(dungeonIndex));
    return dungeon ? dungeon->GetProp(args.Id(propIndex)) : nullptr;
}
} // namespace

int dkPlayMusic(lua_State* L)
{
    return PlayMusic(L, "dkPlayMusic", false);
}

int dkPlayEventMusic(lua_State* L)
{
    return PlayMusic(L, "dkPlayEventMusic", true);
}

int dkStopMusic(lua_State* L)
{
    return StopMusic(L, "dkStopMusic", false);
}

int dkStopEventMusic(lua_State* L)
{
    return StopMusic(L, "dkStopEventMusic", true);
}

int dkPlay2DSound(lua_State* L)
{
    CLuaArgs args(L, "dkPlay2DSound", kBad);
    args.Check(1, 1, "s");
    if (args.Count() != 1)
        return args.PushNothing();
    if (CGameSound* sound = Sound(args))
        sound->Play2DSound(args.Text(1));
    return args.PushNothing();
}

// (name, character, loop, volume flag, fade flag): the sound follows the character; its
// channel, -1 when nothing plays.
int dkPlay3DSound(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DSound", kBad);
    args.Check(2, 5, "sn");
    CActorCharacter* character = args.Count() >= 2 ? args.Character(2) : nullptr;
    CGameSound* sound = Sound(args);
    if (!character || !sound)
        return args.PushInt(-1);
    const float volume = !args.IsPresent(4) || NumberFlag(args, 4) ? 1.0f : 0.0f;
    const float fade = NumberFlag(args, 5) ? kFadeSeconds : 0.0f;
    return args.PushInt(sound->PlayAttached3DSoundByName(
        args.Text(1), OctreeOf(args, character->GetCurrentDungeon()),
        &character->GetRenderLink().GetPosition(), args.Truth(3), volume, fade, kMinDistance, kMaxDistance));
}

// (name, dungeon, prop): the prop's looping sound, after its last one.
int dkPlay3DSoundProp(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DSoundProp", kBad);
    args.Check(3, 3, "snn");
    if (CDungeonProps* prop = PropOf(args, 2, 3))
        prop->PlayLoopSound(args.Text(1));
    return args.PushNothing();
}

int dkStop3DSoundProp(lua_State* L)
{
    CLuaArgs args(L, "dkStop3DSoundProp", kBad);
    args.Check(2, 2, "nn");
    if (CDungeonProps* prop = PropOf(args, 1, 2))
        prop->StopLoopSound();
    return args.PushNothing();
}

// (name, character): the character's looping sound, after its last one.
int dkPlay3DSoundCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DSoundCharacter", kBad);
    args.Check(2, 2, "sn");
    if (CActorCharacter* character = args.Character(2))
        character->PlayAttachedSound(args.Text(1));
    return args.PushNothing();
}

// (name, character): a voice at the character, heard from 500 to 10000 units; its channel.
int dkPlay3DVoice(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DVoice", kBad);
    args.Check(2, -1, "sn");
    CActorCharacter* character = args.Count() >= 2 ? args.Character(2) : nullptr;
    CGameSound* sound = Sound(args);
    if (!character || !sound)
        return args.PushInt(-1);
    uint32_t length = 0;
    return args.PushInt(sound->Play3DVoice(
        args.Text(1), &length, OctreeOf(args, character->GetCurrentDungeon()),
        &character->GetRenderLink().GetPosition(), 1.0f, kVoiceMinDistance, kVoiceMaxDistance));
}

// (kind, character): a voice line of the dungeon lord's body; kinds outside the list say nothing.
int dkPlay3DDLVoice(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DDLVoice", kBad);
    args.Check(2, -1, "nn");
    const CActorCharacter* character = args.Character(2);
    CDungeonLordModel* lord = character ? character->GetLordModel() : nullptr;
    const int32_t kind = args.Int(1);
    if (lord && kind >= 0 && kind <= kLastVoice)
        lord->PlayVoice(static_cast<EDLVoice>(kind));
    return args.PushNothing();
}

// (name, dungeon, cell, loop): a sound at the centre of the cell; its channel, -1 for
// dungeon -1, a cell off the grid or nothing played.
int dkPlay3DSoundCell(lua_State* L)
{
    CLuaArgs args(L, "dkPlay3DSoundCell", kBad);
    args.Check(3, 4, "snn");
    CActorSession* world = args.World();
    CGameSound* sound = Sound(args);
    const int8_t index = args.Dungeon(2);
    if (args.Count() < 3 || index == -1 || !world || !sound)
        return args.PushInt(-1);
    const CActorDungeon* dungeon = world->GetDungeon(index);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const int32_t cell = args.Int(3);
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
        return args.PushInt(-1);
    return args.PushInt(sound->Play3DSound(args.Text(1), dungeon->GetOctreeIndex(),
                                           grid->GetCellPosition(*grid->GetCell(cell)), args.Truth(4), 1.0f,
                                           0.0f, kMinDistance, kMaxDistance, kWorldCategory));
}

// (channel): channels outside 0 to 127 are no channel.
int dkStop3DSound(lua_State* L)
{
    CLuaArgs args(L, "dkStop3DSound", kBad);
    args.Check(1, 1, "n");
    const int32_t channel = args.Int(1);
    CSoundManagerImpl* manager = Manager(args);
    if (manager && channel >= 0 && channel < kChannels)
        manager->StopChannel(channel);
    return args.PushNothing();
}

// (character, target, a, b): the weapon's hit sound; the target has no say.
int dkPlayHitSound(lua_State* L)
{
    CLuaArgs args(L, "dkPlayHitSound", kBad);
    args.Check(4, 4, "nnbb");
    if (const CActorCharacter* character = args.Character(1))
        character->PlayHitSound(args.Truth(3), args.Truth(4));
    return args.PushNothing();
}

int dkPlaySwingSound(lua_State* L)
{
    CLuaArgs args(L, "dkPlaySwingSound", kBad);
    args.Check(2, 2, "nb");
    if (const CActorCharacter* character = args.Character(1))
        character->PlaySwingSound(args.Truth(2));
    return args.PushNothing();
}

// (character, a, b): the attack sounds at the marks of the current animation; b adds the
// ranged set, a the extra one.
int dkPlayAttackSounds(lua_State* L)
{
    CLuaArgs args(L, "dkPlayAttackSounds", kBad);
    args.Check(3, 3, "nbb");
    if (CActorCharacter* character = args.Character(1))
        character->GetAnim().PlayAttackSounds(args.Truth(3), args.Truth(2));
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings
