// The script functions of characters: experience and levels. A kill's experience goes to the
// killer's side (its squad or itself) and to its dungeon's avatar, with the dungeon's range and
// close-combat bonus cards; scripts give experience or one whole level and read levels. Rules,
// alike on every peer; only the front-end menus read the profile box's preview.
#include <algorithm>
#include <cstdint>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ProfileBox.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
namespace
{
// A victim that attacks from further than this is worth the range bonus, else the close-combat one.
constexpr int32_t kRangedAttack = 150;
// The level the menus show for the profile box's preview.
constexpr int32_t kPreviewLevel = 2;

// The death experience with the bonus card of the killer's player dungeon (none elsewhere).
int32_t WithBonus(int32_t xp, const CActorCharacter& victim, const CActorPlayerDungeon* dungeon)
{
    if (!dungeon)
        return xp;
    const CCombatStats* stats = victim.GetCombatStats();
    const bool ranged = stats && stats->GetAttackRange() > kRangedAttack;
    const int64_t percent = dungeon->GetEconomy().GetCardModifier(ranged ? RangeBonus : CQCBonus);
    const int64_t total = int64_t(xp) + int64_t(xp) * percent / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// The player dungeon of the index, null for the central zone and the other zones.
CActorPlayerDungeon* PlayerDungeonOf(const CActorSession& world, int8_t index)
{
    return index >= 1 && index <= world.GetPlayerCount() ? world.GetPlayerDungeon(index) : nullptr;
}

// Whether the profile box of the menus shows its preview character.
bool HasPreview(const CLuaArgs& args)
{
    const CLuaBindingContext* context = args.Context();
    const CActorGame* game = context ? context->GetGameActor() : nullptr;
    const CActorGui* gui = game ? game->GetGuiActor() : nullptr;
    const CProfileBox* box = gui ? gui->GetProfileBox() : nullptr;
    return box && box->GetPreviewCharacter();
}
} // namespace

int dkCharacterDeathXP(lua_State* L)
{
    CLuaArgs args(L, "dkCharacterDeathXP", kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* victim = args.Character(1);
    const CCombatStats* stats = victim ? victim->GetCombatStats() : nullptr;
    if (!stats)
        return args.PushNothing();
    CActorSession& world = victim->GetSession();
    CActorCharacter* killer = world.GetCharacterById(stats->GetLastAttackerId());
    if (!killer || killer->HasStatus(ECharacterStatus::DeadMask))
        return args.PushNothing();
    const CActorPlayerDungeon* dungeon = PlayerDungeonOf(world, killer->GetParentDungeon());
    const int32_t xp = WithBonus(victim->GetData().m_iDeathExperience, *victim, dungeon);
    CActorCharacter* avatar = dungeon ? world.GetCharacterById(dungeon->GetAvatarId()) : nullptr;
    if (avatar && avatar != killer)
        avatar->GainXP(xp, false);
    if (CActorSquad* squad = killer->GetSquad())
    {
        squad->GainXP(xp, 0);
        squad->AdjustDestructionRep(victim->GetSheet() ? victim->GetSheet()->DestructionRep : 0);
        return args.PushNothing();
    }
    if (!killer->GainXP(xp, false) && killer->GetLordModel())
        killer->GetLordModel()->PlayVoice(DLVoice_Kill);
    return args.PushNothing();
}
int dkGainXP(lua_State* L)
{
    CLuaArgs args(L, "dkGainXP", kBadArguments);
    if (!args.Check(2, 3, "nn") && !args.CountIn(2, 3))
        return args.PushInt(0);
    CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushInt(0);
    const int32_t xp = args.Int(2);
    if (CActorSquad* squad = character->GetSquad())
        squad->GainXP(xp, args.Truth(3) ? 0 : character->GetId());
    else
        character->GainXP(xp, false);
    return args.PushInt(character->GetLevel());
}
int dkGainOneLevel(lua_State* L)
{
    CLuaArgs args(L, "dkGainOneLevel", kBadArguments);
    args.Check(1, 1, "n");
    if (CActorCharacter* character = args.Character(1))
        character->GainOneLevel();
    return args.PushNothing();
}
int dkGetCharacterLevel(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharacterLevel", kBadArguments);
    args.Check(1, 1, "");
    if (!args.World())
        return args.PushInt(HasPreview(args) ? kPreviewLevel : 0);
    const CActorCharacter* character = args.Character(1);
    return args.PushInt(character ? character->GetLevel() : 0);
}
} // namespace Gnar::LuaBindings
