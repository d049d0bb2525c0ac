// The script functions of characters: AI, actions and behaviours, interests, the patrol cell and
// the status flags. A launched skill is the character's action or the only child of its
// innermost running coroutine, and hands its results back to it when it ends.
#include <cstring>

#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"

namespace Gnar::LuaBindings
{
namespace
{
// Arguments before the ones a launched skill is started with (the id is the first of those).
constexpr int kLaunchHeader = 3;

// The argument comes in as a signed integer and is converted bit for bit, so -1 becomes a mask
// with all 32 bits set and the ~ in dkRemoveFlag works on unsigned bits.
uint32_t FlagsArgument(const CLuaArgs& args, int index)
{
    return static_cast<uint32_t>(args.Int(index));
}

// The one-number setter of a character: does nothing when no character has the id.
template <typename Change>
int ChangeCharacter(lua_State* L, const char* name, const char* suffix, Change change)
{
    CLuaArgs args(L, name, suffix);
    args.Check(1, 1, "n");
    if (CActorCharacter* character = args.Character(1))
        change(*character);
    return 0;
}

// The two-number setter of a character.
template <typename Change>
int ChangeCharacterBy(lua_State* L, const char* name, const char* suffix, Change change)
{
    CLuaArgs args(L, name, suffix);
    args.Check(2, 2, "nn");
    // The change gets the arguments as well and reads the second one itself, so that value is read
    // after the character has been found.
    if (CActorCharacter* character = args.Character(1))
        change(*character, args);
    return 0;
}

// (cancel, skill function, results to hand back, id, ...): starts the skill on the character's
// action chain with the id and the arguments after it. False when it failed at its first resume.
bool LaunchSkill(const CLuaArgs& args, CActorCharacter& character)
{
    lua_State* L = args.State();
    CLuaManager* host = args.Host();
    // Checked before anything is cancelled, so a launch without a script host leaves the
    // character's current action as it was.
    if (!host)
        return false;
    const char* function = args.Text(2, "");
    if (args.Truth(1))
        character.CancelCurrentAction();
    // Cancelling has to come first: the skill prepared here joins the character's action chain,
    // and a cancel after this point would hit the new skill too.
    CLuaCoroutine* skill = character.PrepareActionThread();
    const int32_t none[CLuaCoroutine::kMaxValues] = {};
    // Argument 3 is the number of results, which start as zeros. They are set before the first
    // resume because a short skill can already end inside it.
    skill->SetResultsForParent(args.Int(3), none);
    lua_State* thread = host->NewThread(skill, L, function);
    // A worker that acts is no longer available; its action's end offers it again.
    if (character.GetKind() == ECharacterType::Worker)
        if (auto* dungeon =
                dynamic_cast<CActorPlayerDungeon*>(args.World()->GetDungeon(character.GetParentDungeon())))
            dungeon->RemoveAvailableWorker(character.GetId());
    // The function goes on the new stack before its arguments, the layout lua_resume expects. If
    // no global has this name, nil is pushed and the resume below fails with an error, which is
    // logged.
    lua_getglobal(thread, function);
    // The skill is called with everything from argument 4 on. A launch with (false, "Dig", 1, 7,
    // 30, 40) has six arguments, so count is 3 and the skill runs as Dig(7, 30, 40).
    const int count = args.Count() > kLaunchHeader ? args.Count() - kLaunchHeader : 0;
    // This moves the values off the caller's stack instead of copying them, so the id and what
    // follows can no longer be read through args. The function name at argument 2 stays there for
    // the error log.
    if (count > 0)
        lua_xmove(L, thread, count);
    // The skill runs right here until it yields or returns. Status 0 means it has already finished
    // and LUA_YIELD that it is waiting; both count as a successful start.
    const int status = lua_resume(thread, count);
    if (status == 0 || status == LUA_YIELD)
        return true;
    // After a failed resume Lua leaves the error message on top of the skill's own stack, not on
    // the caller's.
    LogMessage(LOG_POS, "Lua coroutine resume error: %s (skill: %s)", lua_tostring(thread, -1), function);
    CLuaArgs::Message("dkLaunchSkill Crash!");
    return false;
}

// (cancel, skill function, results, id, ...): shared by the two launch functions. With suspend the
// calling script stops until it is resumed; without it the script goes straight on and gets no
// values.
int Launch(lua_State* L, const char* name, bool suspend)
{
    CLuaArgs args(L, name, kBadArguments);
    args.Check(4, -1, "bsnn");
    // The character is looked up before LaunchSkill, which takes the id off this stack.
    CActorCharacter* character = args.Character(4);
    if (!character)
    {
        // No one runs the skill: the caller goes on at its next update, with no results.
        if (CLuaCoroutine* caller = args.Caller(); caller && suspend)
            caller->SetResumeFlag(true);
        return suspend ? args.Suspend() : 0;
    }
    // A skill that failed to start will not hand anything back, so suspending here would leave the
    // caller waiting for it. It goes on at once with no results instead.
    if (!LaunchSkill(args, *character) || !suspend)
        return 0;
    return args.Suspend();
}
} // namespace

int dkStartAI(lua_State* L)
{
    return ChangeCharacter(L, "dkStartAI", "Bad Arguments", [](CActorCharacter& c) { c.StartAI(); });
}

int dkPauseAI(lua_State* L)
{
    return ChangeCharacter(L, "dkPauseAI", "Bad Arguments", [](CActorCharacter& c) { c.PauseAI(); });
}

int dkSetBaseAI(lua_State* L)
{
    return ChangeCharacter(L, "dkSetBaseAI", "Bad Arguments",
                           [](CActorCharacter& c)
                           {
                               // Returns the character to the AI function named in its data sheet.
                               // Without a sheet the present AI stays in place.
                               if (c.GetSheet())
                                   c.SetAI(c.GetSheet()->AIFunction.Get(), false);
                           });
}

int dkSetAI(lua_State* L)
{
    CLuaArgs args(L, "dkSetAI");
    args.Check(3, 3, "nsb");
    if (CActorCharacter* character = args.Character(1))
        character->SetAI(args.Text(2, ""), args.Truth(3));
    return 0;
}

int dkGetCurrentAction(lua_State* L)
{
    CLuaArgs args(L, "dkGetCurrentAction");
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    // An unknown id answers an empty text, while a character that exists but has no action passes
    // null to PushText.
    if (!character)
        return args.PushText("");
    const CLuaCoroutine* action = character->GetAction();
    return args.PushText(action ? action->GetName() : nullptr);
}

int dkCancelCurrentAction(lua_State* L)
{
    return ChangeCharacter(L, "dkCancelCurrentAction", kBadArguments,
                           [](CActorCharacter& c) { c.CancelCurrentAction(); });
}

int dkLaunchCharacterSkill(lua_State* L)
{
    return Launch(L, "dkLaunchCharacterSkill", true);
}

int dkLaunchCharacterSkillNoYield(lua_State* L)
{
    return Launch(L, "dkLaunchCharacterSkillNoYield", false);
}

int dkResumeCharacterCoroutine(lua_State* L)
{
    CLuaArgs args(L, "dkResumeCharacterCoroutine");
    // The result is kept because the message below does not end the function, and this bound is
    // what keeps the values inside the fixed array.
    const bool countOk = args.CountIn(1, 1 + CActorCharacter::kMaxActionReturns);
    if (!countOk || !args.IsNumber(1))
        CLuaArgs::Message("dkResumeCharacterCoroutine, Bad Arguments");
    CActorCharacter* character = args.Character(1);
    if (!countOk || !character)
        return 0;
    int32_t values[CActorCharacter::kMaxActionReturns] = {};
    const int32_t count = args.Count() - 1;
    // Value i comes from argument i + 2, after the id: (7, 10, 20) gives a count of 2 and the
    // values 10 and 20. With the id alone the count is 0 and the action is resumed without values.
    for (int32_t i = 0; i < count; ++i)
    {
        // A value that is not a number is reported but not skipped, so the later values keep their
        // positions.
        if (!args.IsNumber(i + 2))
            CLuaArgs::Message("Only integers should be sent as return values.");
        values[i] = args.Int(i + 2);
    }
    character->ResumeAction(count, values);
    return 0;
}

int dkRunBehaviour(lua_State* L)
{
    CLuaArgs args(L, "dkRunBehaviour", kBadArguments);
    // The behaviour name comes first here and the id second, unlike in the other functions of one
    // character.
    args.Check(3, 3, "snn");
    if (CActorCharacter* character = args.Character(2))
        character->RunBehaviour(args.Text(1, ""), args.Int(3));
    return 0;
}

int dkAddInterest(lua_State* L)
{
    return ChangeCharacterBy(L, "dkAddInterest", "Bad Arguments",
                             [](CActorCharacter& c, const CLuaArgs& args) { c.AddInterest(args.Int(2)); });
}

int dkSetDefaultInterest(lua_State* L)
{
    return ChangeCharacterBy(L, "dkSetDefaultInterest", "Bad Arguments",
                             [](CActorCharacter& c, const CLuaArgs& args)
                             { c.SetDefaultInterest(args.Int(2)); });
}

// Answers one table: the decision's function name at key 1 and its numbers from key 2 on. A
// decision "Dig" with 5 and 9 becomes {"Dig", 5, 9}.
int dkGetNextDecision(lua_State* L)
{
    CLuaArgs args(L, "dkGetNextDecision", kBadArguments);
    args.Check(1, 1, "n");
    CActorCharacter* character = args.Character(1);
    if (!character)
    {
        // No value is returned here, so a script that assigns the result gets nil and not an empty
        // table; it has to test for that before indexing.
        CLuaArgs::Message("No character retrieved, pointer is NULL");
        return 0;
    }
    char function[CActorCharacter::kDecisionNameSize] = {};
    int32_t arguments[CActorCharacter::kMaxDecisionArguments] = {};
    const int32_t count = character->GetNextDecision(function, arguments);
    lua_createtable(L, count + 1, 0);
    // With an empty name key 1 stays nil, while the numbers still start at key 2.
    if (function[0] != '\0')
    {
        lua_pushstring(L, function);
        lua_rawseti(L, -2, 1);
    }
    // The second bound keeps the reads inside the local array even if the reported count is larger
    // than it.
    for (int32_t i = 0; i < count && i < CActorCharacter::kMaxDecisionArguments; ++i)
    {
        lua_pushnumber(L, static_cast<lua_Number>(arguments[i]));
        lua_rawseti(L, -2, i + 2);
    }
    return 1;
}

int dkGetGuardCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetGuardCell", kBadArguments);
    args.Check(1, 1, "n");
    CActorCharacter* character = args.Character(1);
    return args.PushInt(character ? character->GetPatrolCell() : 0);
}

int dkSetGuardCell(lua_State* L)
{
    return ChangeCharacterBy(L, "dkSetGuardCell", kBadArguments,
                             [](CActorCharacter& c, const CLuaArgs& args)
                             { c.SetInterestCell(args.Int(2)); });
}

int dkSetFlag(lua_State* L)
{
    // The present flags are read and written back whole, so the other bits survive: flags 5 with
    // mask 2 become 7.
    return ChangeCharacterBy(L, "dkSetFlag", "Bad Arguments",
                             [](CActorCharacter& c, const CLuaArgs& args)
                             { c.SetStateFlags(c.GetStateFlags() | FlagsArgument(args, 2)); });
}

int dkRemoveFlag(lua_State* L)
{
    // Clears just the bits of the mask: flags 7 with mask 4 become 3. Bits that were not set stay
    // unset.
    return ChangeCharacterBy(L, "dkRemoveFlag", "Bad Arguments",
                             [](CActorCharacter& c, const CLuaArgs& args)
                             { c.SetStateFlags(c.GetStateFlags() & ~FlagsArgument(args, 2)); });
}

int dkHasFlag(lua_State* L)
{
    CLuaArgs args(L, "dkHasFlag");
    args.Check(2, 2, "nn");
    const CActorCharacter* character = args.Character(1);
    // An unknown id answers false, the same as a character without the status.
    return args.PushBool(character && character->HasStatus(FlagsArgument(args, 2)));
}
} // namespace Gnar::LuaBindings
