// The script functions of rooms' props and interest points: the points' cells, the animations
// and destruction of their props, the destroyed marks of a deactivated room, and the gameplay
// props that scripts show, place, move and hand to units. They run in the lockstep step on every
// peer alike; what they show follows in the frame.
#include <vector>

#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaRoomLookup.h"
#include "ZorRenderer/Link.h"

namespace Gnar::LuaBindings
{
namespace
{
// The argument messages of the interest point functions and, below, of the gameplay prop
// functions. They differ by a space, so the two are not interchangeable for anything that compares
// the text.
constexpr const char* kPoints = "Bad Arguments";
constexpr const char* kGameplay = "BadArguments";
// The animation a unit loops once it is taken off a prop.
constexpr const char* kDetachedLoop = "slack_01";
constexpr const char* kAttachableText = "You can't attach an object to this. This is an attachable object "
                                        "(weapon...), so its nodes are copied by its "
                                        "parent. Try to attach to the parent instead.";
// Arguments of the prop animations: the name, speed or time, hold, loop, restart.
constexpr int kAnimName = 5;
constexpr int kAnimSpeed = 6;
constexpr int kAnimHold = 7;
// Also compared with the argument count: a count of 8 means that the loop argument was the last
// one given.
constexpr int kAnimLoop = 8;
constexpr int kAnimRestart = 9;

// The character's hand given as argument 6 (0 or 1), or null.
CActorWeapon* Hand(const CLuaArgs& args)
{
    const CActorCharacter* character = args.Character(5);
    // Two hands exist, 0 and 1. Any other number gives null, so a script's number never reaches
    // the hand lookup unchecked.
    const int32_t slot = args.Int(6);
    return character && (slot == 0 || slot == 1) ? character->GetHand(slot) : nullptr;
}

// Hands the gameplay prop of arguments 1 to 4 to the hand of arguments 5 and 6, at the bone.
void Equip(const CLuaArgs& args, const char* bone)
{
    // The prop is not looked up here. The hand receives the dungeon, room, group and item as
    // numbers, with the room id narrowed to 16 signed bits, so ids have to stay within 32767.
    // Without a hand nothing happens.
    if (CActorWeapon* hand = Hand(args))
        hand->EquipGameplayProp(args.Dungeon(1), static_cast<int16_t>(args.Id(2)), args.Int(3), args.Int(4),
                                bone);
}
} // namespace

int dkGetInterestCellCount(lua_State* L)
{
    CLuaArgs args(L, "dkGetInterestCellCount", kPoints);
    const CActorRoom* room = CheckedRoom(args, 3, "nnn");
    return args.PushInt(room ? room->GetInterestCount(args.Int(3)) : 0);
}

// Returns two numbers in all cases, the point's cell and its target cell. Both are 0 for an
// unknown room.
int dkGetInterestCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetInterestCell", kPoints);
    const CActorRoom* room = CheckedRoom(args, 4, "nnnn");
    const int32_t kind = args.Int(3);
    const int32_t i = args.Int(4);
    args.PushInt(room ? room->GetInterestCell(kind, i) : 0);
    args.PushInt(room ? room->GetInterestTargetCell(kind, i) : 0);
    return 2;
}

int dkGetDestructionAnim(lua_State* L)
{
    CLuaArgs args(L, "dkGetDestructionAnim", kPoints);
    const CActorRoom* room = CheckedRoom(args, 4, "nnnn");
    if (!room)
        return args.PushNothing();
    // Gives the name of an animation for the point; nothing is played here. An unknown room has
    // already returned without a text.
    return args.PushText(room->GetDestructionAnim(args.Int(3), args.Int(4)));
}

int dkRoomPlayPropAnim(lua_State* L)
{
    CLuaArgs args(L, "dkRoomPlayPropAnim", kPoints);
    // Seven to nine arguments are allowed, which is why the check and the room lookup are made
    // separately instead of through CheckedRoom.
    args.Check(7, 9, "nnnnsnbbb");
    CActorRoom* room = RoomAt(args);
    if (!room)
        return args.PushNumber(0.0);
    // Hold alone decides the starting flags. With seven arguments nothing is added; with eight, a
    // true last one adds the loop flag.
    int16_t flags = args.Truth(kAnimHold) ? CActorRoom::kPropHold : 0;
    // With nine arguments the ninth restarts and the eighth is not read.
    if (args.Count() == kAnimLoop && args.Truth(kAnimLoop))
        flags |= CActorRoom::kPropLoop;
    // With seven or eight arguments this stays false. A call with nine arguments of which the
    // eighth is true therefore restarts or not by the ninth, and does not loop.
    const bool restart = args.Count() == kAnimRestart && args.Truth(kAnimRestart);
    return args.PushNumber(room->PlayPropAnim(args.Int(3), args.Int(4), args.Text(kAnimName, ""), flags,
                                              args.Float(kAnimSpeed), restart));
}

int dkRoomPlayPropAnimTime(lua_State* L)
{
    CLuaArgs args(L, "dkRoomPlayPropAnimTime", kPoints);
    CActorRoom* room = CheckedRoom(args, 7, "nnnnsnb");
    if (!room)
        return args.PushNothing();
    // The same argument position is a speed in dkRoomPlayPropAnim; here it is the time the
    // animation is to take.
    const float time = args.Float(kAnimSpeed);
    // No speed makes an animation last no time.
    if (time == 0.0f)
    {
        CLuaArgs::Message("dkRoomPlayPropAnimTime: a time of 0 plays nothing");
        return args.PushNothing();
    }
    room->PlayPropAnimTime(args.Int(3), args.Int(4), args.Text(kAnimName, ""), args.Truth(kAnimHold), time);
    return args.PushNothing();
}

int dkIsRoomPropAnim(lua_State* L)
{
    CLuaArgs args(L, "dkIsRoomPropAnim", kPoints);
    const CActorRoom* room = CheckedRoom(args, 5, "nnnns");
    // The room is tested first, so an unknown one answers false without asking about a prop.
    return args.PushBool(room && room->IsPropAnim(args.Int(3), args.Int(4), args.Text(kAnimName, "")));
}

int dkRoomPlayPropDestruct(lua_State* L)
{
    CLuaArgs args(L, "dkRoomPlayPropDestruct", kPoints);
    // A failed check ends the call here, before the room is looked up or any sound is started.
    if (!args.Check(4, 4, "nnnn"))
        return args.PushNothing();
    if (CActorRoom* room = RoomAt(args))
        room->PlayPropDestructSound(args.Int(3), args.Int(4), args.Dungeon(1));
    return args.PushNothing();
}

int dkSetAllGameplayPropsVisible(lua_State* L)
{
    CLuaArgs args(L, "dkSetAllGameplayPropsVisible", kGameplay);
    if (CActorRoom* room = CheckedRoom(args, 3, "nnb"))
        room->SetAllGameplayPropsVisible(args.Truth(3));
    return args.PushNothing();
}

int dkSetGameplayPropVisible(lua_State* L)
{
    CLuaArgs args(L, "dkSetGameplayPropVisible", kGameplay);
    // Arguments 3 and 4 name the prop by group and item, as in the functions below.
    if (CActorRoom* room = CheckedRoom(args, 5, "nnnnb"))
        room->SetGameplayPropVisible(args.Int(3), args.Int(4), args.Truth(5));
    return args.PushNothing();
}

int dkSetGameplayPropPosition(lua_State* L)
{
    CLuaArgs args(L, "dkSetGameplayPropPosition", kGameplay);
    if (CActorRoom* room = CheckedRoom(args, 7, "nnnnnnn"))
        room->SetGameplayPropPosition(args.Int(3), args.Int(4),
                                      {args.Float(5), args.Float(6), args.Float(7)});
    return args.PushNothing();
}

int dkGetGameplayPropPosition(lua_State* L)
{
    CLuaArgs args(L, "dkGetGameplayPropPosition", kGameplay);
    const CActorRoom* room = CheckedRoom(args, 4, "nnnn");
    // An unknown room falls back to a default vector, so the script still gets three numbers to
    // unpack.
    const Common::Vector3 at =
        room ? room->GetGameplayPropPosition(args.Int(3), args.Int(4)) : Common::Vector3{};
    for (const float value : {at.x, at.y, at.z})
        args.PushNumber(value);
    return 3;
}

// The script's order is w, x, y, z, while the quaternion is filled as x, y, z, w. Arguments 5 to 8
// of 1, 0, 0, 0 thus become {0, 0, 0, 1}, which is no rotation.
int dkSetGameplayPropOrientation(lua_State* L)
{
    CLuaArgs args(L, "dkSetGameplayPropOrientation", kGameplay);
    // Given w first.
    if (CActorRoom* room = CheckedRoom(args, 8, "nnnnnnnn"))
        room->SetGameplayPropOrientation(args.Int(3), args.Int(4),
                                         {args.Float(6), args.Float(7), args.Float(8), args.Float(5)});
    return args.PushNothing();
}

int dkGetGameplayPropOrientation(lua_State* L)
{
    CLuaArgs args(L, "dkGetGameplayPropOrientation", kGameplay);
    const CActorRoom* room = CheckedRoom(args, 4, "nnnn");
    // The identity stands in for an unknown room, so the script still gets a valid rotation.
    const Common::Quaternion q =
        room ? room->GetGameplayPropOrientation(args.Int(3), args.Int(4)) : Common::Quaternion::Identity();
    // Pushed with w first, so the four results can go back into dkSetGameplayPropOrientation
    // unchanged as arguments 5 to 8.
    for (const float value : {q.w, q.x, q.y, q.z})
        args.PushNumber(value);
    return 4;
}

int dkMoveGameplayProp(lua_State* L)
{
    CLuaArgs args(L, "dkMoveGameplayProp", kGameplay);
    if (CActorRoom* room = CheckedRoom(args, 7, "nnnnnnn"))
        room->MoveGameplayProp(args.Int(3), args.Int(4), args.Int(5), args.Float(6), args.Float(7));
    return args.PushNothing();
}

int dkStopGameplayPropMove(lua_State* L)
{
    CLuaArgs args(L, "dkStopGameplayPropMove", kGameplay);
    if (CActorRoom* room = CheckedRoom(args, 4, "nnnn"))
        room->StopGameplayPropMove(args.Int(3), args.Int(4));
    return args.PushNothing();
}

int dkEquipPropGameplay(lua_State* L)
{
    CLuaArgs args(L, "dkEquipPropGameplay", kGameplay);
    args.Check(6, 6, "nnnnnn");
    // A null bone tells the hand that none was named. The variant below passes a text instead.
    Equip(args, nullptr);
    return args.PushNothing();
}

int dkEquipPropGameplayBone(lua_State* L)
{
    CLuaArgs args(L, "dkEquipPropGameplayBone", kGameplay);
    args.Check(7, 7, "nnnnnns");
    Equip(args, args.Text(7, ""));
    return args.PushNothing();
}

// Argument 1 chooses the direction: 0 attaches the unit to the prop, any other number detaches it.
// This moves the usual arguments on by one, so the dungeon is argument 2 and the room argument 3.
// Both the room and the unit must be found, even for detaching.
int dkAttachCharacterToProp(lua_State* L)
{
    CLuaArgs args(L, "dkAttachCharacterToProp", kGameplay);
    args.Check(7, 7, "nnnnnns");
    const CActorRoom* room = RoomAt(args, 2);
    CActorCharacter* character = args.Character(6);
    if (!room || !character)
        return args.PushNothing();
    const int32_t group = args.Int(4);
    const int32_t item = args.Int(5);
    if (args.Int(1) != 0)
    {
        // The loop is started at normal speed before the unit is let go, so it does not stay in
        // the pose it had on the prop.
        character->GetAnim().PlayLoop(kDetachedLoop, 1.0f, 0.0f);
        character->DetachFromRoomProp();
        return args.PushNothing();
    }
    Gfx::CObject* prop = room->GetGameplayProp(group, item);
    // Props that are attachable objects themselves are refused with the message. A prop that is
    // not found is not refused; it just gives no position to take over.
    if (prop && prop->IsAttachable())
    {
        CLuaArgs::Message(kAttachableText);
        return args.PushNothing();
    }
    // The unit stands where the prop's node is; it follows no bone in this build.
    if (Gfx::CObject* body = character->GetRenderObject(); body && prop)
        body->GetLink().SetPosition(prop->GetLink().GetPosition());
    // The attachment is made by numbers and does not depend on the objects above, so it also
    // happens when the unit or the prop has nothing to show.
    character->AttachToRoomProp(args.Dungeon(2), static_cast<int16_t>(args.Id(3)), group, item,
                                args.Text(7, ""));
    return args.PushNothing();
}

int dkGetDestroyedInterests(lua_State* L)
{
    CLuaArgs args(L, "dkGetDestroyedInterests", "Bad arguments");
    const CActorRoom* room = CheckedRoom(args, 2, "nn");
    // Created before the room test, so an unknown room gives the script an empty table rather than
    // nil.
    lua_newtable(L);
    if (!room)
        return 1;
    const Common::TArray<uint8_t>& destroyed = room->GetDestroyedFlags();
    for (int32_t i = 0; i < destroyed.Count(); ++i)
    {
        // Pushing the flag moves the table to -2, and lua_rawseti takes the flag off again, so the
        // stack is level after each round. Lua counts from 1: flags 0, 1 become false at index 1
        // and true at index 2.
        lua_pushboolean(L, destroyed[i] != 0);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int dkAddDestroyedInterest(lua_State* L)
{
    CLuaArgs args(L, "dkAddDestroyedInterest", "Bad arguments");
    if (CActorRoom* room = CheckedRoom(args, 3, "nnn"))
        room->AddDestroyedInterest(args.Int(3));
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings
