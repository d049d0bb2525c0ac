// The script functions of characters: spawning (by sheet or drawn from the dungeon's character
// recipes), death and removal, owners, teams, visibility and identity. Spawns and the recipe draw
// are lockstep state: they draw only from the shared generator.
#include <cmath>
#include <cstdio>
#include <string>

#include "Common/Logger.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "ZorRenderer/Link.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int32_t kNoSpawn = -1;
// The longest sheet name the job and attraction readers build, suffix included.
constexpr size_t kShortSheetNameSize = 47;
constexpr const char* kCharacterSuffix = ".character";
constexpr const char* kInstantDeathFunction = "SkillInstantDeath";
// The random unit: recipes weigh this much less their ingredient quantities; the weight table
// has room for the first recipes of the list only.
constexpr int32_t kRecipeWeightBase = 50;
constexpr int kWeightedRecipes = 8;
// The crafter's character lists of the clan 0 and of the others.
constexpr int32_t kFirstClanLists[2] = {1, 3};
constexpr int32_t kOtherClanLists[2] = {2, 16};
constexpr int32_t kUnknownJob = 1;

// The sheet of a spawn: the name given, with ".character" unless it holds it already. A name
// that does not fit stays whole, so that it names no sheet rather than another one.
std::string SheetName(const char* name)
{
    std::string sheet = name ? name : "";
    if (sheet.find(kCharacterSuffix) == std::string::npos)
        sheet += kCharacterSuffix;
    return sheet;
}

// Spawns the sheet's unit; with an action function, starts it with the id, cancelling the
// current one. The id, -1 when none was made.
int32_t SpawnUnit(CActorSession& world, const char* sheet, int8_t parent, int8_t current, int32_t cell,
                  int32_t level, bool withWeapon, const char* action)
{
    CActorCharacter* character =
        world.SpawnCharacter(parent, cell, sheet, current, level, withWeapon ? 1 : 0);
    if (!character)
        return kNoSpawn;
    const uint16_t id = character->GetId();
    if (action)
    {
        TLuaParams<int32_t> params(id);
        character->AddThread(action, params, true);
    }
    return id;
}

// (sheet, parent dungeon, current dungeon, cell, optional level, optional action).
int Spawn(lua_State* L, const char* name, bool withWeapon)
{
    CLuaArgs args(L, name);
    if (!args.Check(4, 6, "snnnns") && (!args.CountIn(4, 6) || !args.IsText(1)))
        return args.PushInt(kNoSpawn);
    CActorSession* world = args.World();
    if (!world)
        return args.PushInt(kNoSpawn);
    const std::string sheet = SheetName(args.Text(1, ""));
    const int32_t level = args.IsPresent(5) ? args.Int(5) : 0;
    const char* action = args.Count() == 6 ? args.Text(6, "") : nullptr;
    return args.PushInt(SpawnUnit(*world, sheet.c_str(), args.Dungeon(2), args.Dungeon(3), args.Int(4), level,
                                  withWeapon, action));
}

// A recipe's weight: 50 less its ingredient quantities (each truncated); below 1 it is 0, never chosen.
int32_t RecipeWeight(const CDataSheet_RecipeCharacter& recipe)
{
    int32_t weight = kRecipeWeightBase;
    for (int i = 0; i < recipe.Ingredients.Count(); ++i)
        if (const CDataSheet_Ingredients* ingredient = recipe.Ingredients.GetAt(i))
            weight -= static_cast<int32_t>(std::trunc(ingredient->Amount));
    return weight < 1 ? 0 : weight;
}

// The recipe the shared generator draws from one of the crafter's two character lists, or null
// (a drawn value of 0 included).
const CDataSheet_RecipeCharacter* DrawRecipe(const CActorCrafter& crafter, Common::CRandom& random)
{
    const int32_t* lists = crafter.GetClan() == 0 ? kFirstClanLists : kOtherClanLists;
    const Common::TArray<const CDataSheet*>* candidates[2] = {
        crafter.GetRecipes(lists[0], RecipeType_Character),
        crafter.GetRecipes(lists[1], RecipeType_Character)};
    const uint32_t pick = random.Rand32Range(1, 0);
    const Common::TArray<const CDataSheet*>* list = candidates[pick];
    if (!list || list->IsEmpty())
        list = candidates[1 - pick];
    const int32_t count = list ? list->Count() : 0;
    int32_t weights[kWeightedRecipes] = {};
    int32_t total = 0;
    for (int32_t i = 0; i < count && i < kWeightedRecipes; ++i)
    {
        const auto* recipe = static_cast<const CDataSheet_RecipeCharacter*>((*list)[i]);
        weights[i] = recipe ? RecipeWeight(*recipe) : 0;
        total += weights[i];
    }
    int32_t value = static_cast<int32_t>(random.Rand32Range(static_cast<uint32_t>(total), 0));
    LogMessage(LOG_POS, "Random recipe value is %d/%d (Nb Recipe: %d)", value, total, count);
    if (value <= 0)
        return nullptr;
    for (int32_t i = 0; i < count && i < kWeightedRecipes; ++i)
    {
        value -= weights[i];
        if (value <= 0)
            return static_cast<const CDataSheet_RecipeCharacter*>((*list)[i]);
    }
    return nullptr;
}

// The character sheet of an id, or of a sheet name with ".character" appended (a name too long
// for its 47 characters names none).
const CDataSheet_Character* SheetOfArgument(const CLuaArgs& args, int index)
{
    if (args.IsNumber(index))
    {
        const CActorCharacter* character = args.Character(index);
        return character ? character->GetSheet() : nullptr;
    }
    CActorSession* world = args.World();
    const char* name = args.Text(index, nullptr);
    if (!world || !name)
        return nullptr;
    const std::string sheet = std::string(name) + kCharacterSuffix;
    if (sheet.size() > kShortSheetNameSize)
        return nullptr;
    return GetSheet<CDataSheet_Character>(world->GetHost().GetSheets(), sheet.c_str());
}

} // namespace

int dkSpawn(lua_State* L)
{
    return Spawn(L, "dkSpawn", true);
}
int dkSpawnNoWeapon(lua_State* L)
{
    return Spawn(L, "dkSpawnNoWeapon", false);
}

int dkSpawnRandomUnit(lua_State* L)
{
    CLuaArgs args(L, "dkSpawnRandomUnit");
    if (!args.Check(3, 5, "nnnns") && !args.CountIn(3, 5))
        return args.PushInt(kNoSpawn);
    CActorSession* world = args.World();
    const int8_t parent = args.Dungeon(1);
    // Only a player dungeon has character recipes; any other parent spawns nothing.
    auto* dungeon = world ? dynamic_cast<CActorPlayerDungeon*>(world->GetDungeon(parent)) : nullptr;
    if (!dungeon || !dungeon->GetCrafter())
        return args.PushInt(kNoSpawn);
    const CDataSheet_RecipeCharacter* recipe = DrawRecipe(*dungeon->GetCrafter(), world->GetRandom());
    const CDataSheet_Character* product = recipe ? recipe->Product.Get() : nullptr;
    if (!product)
        return args.PushInt(kNoSpawn);
    const int32_t level = args.IsPresent(4) ? args.Int(4) : 0;
    const char* action = args.Count() == 5 ? args.Text(5, "") : nullptr;
    return args.PushInt(
        SpawnUnit(*world, product->GetName(), parent, args.Dungeon(2), args.Int(3), level, true, action));
}

int dkDestroy(lua_State* L)
{
    CLuaArgs args(L, "dkDestroy");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    if (CActorCharacter* character = args.Character(1))
        world->MarkCharacterForDeletion(character);
    return 0;
}

int dkInstantDeath(lua_State* L)
{
    CLuaArgs args(L, "dkInstantDeath");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    CActorCharacter* character = args.Character(1);
    if (!character || character->IsGone())
        return 0;
    character->Die();
    TLuaParams<int32_t> params(character->GetId());
    CLuaCoroutine* action = character->GetAction();
    CLuaCoroutine* innermost = action ? action->GetActiveChild() : nullptr;
    // From inside the victim's running action the death runs as a plain call, so that the
    // action it runs in goes on.
    if (innermost && (innermost == args.Caller() || innermost->IsResuming()))
        world->GetHost().CallScript(kInstantDeathFunction, &params);
    else
        character->AddThread(kInstantDeathFunction, params, true);
    world->MarkCharacterForDeletion(character);
    return 0;
}

int dkChangeAllegiance(lua_State* L)
{
    CLuaArgs args(L, "dkChangeAllegiance");
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
        character->ChangeAllegiance(args.Dungeon(2));
    return 0;
}

int dkChangeDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkChangeDungeon");
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
        character->ChangeDungeon(args.Dungeon(2));
    return 0;
}

int dkSetCharacterVisible(lua_State* L)
{
    CLuaArgs args(L, "dkSetCharacterVisible");
    args.Check(2, 2, "nb");
    if (CActorCharacter* character = args.Character(1))
        character->GetRenderLink().SetHidden(!args.Truth(2));
    return 0;
}

int dkIsValidCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkIsValidCharacter");
    args.Check(1, -1, "n");
    const CActorCharacter* character = args.Character(1);
    uint32_t mask = ECharacterStatus::DeadMask | ECharacterStatus::Hidden | ECharacterStatus::NonAttackable;
    if (args.Count() >= 2 && !args.Truth(2))
        mask &= ~static_cast<uint32_t>(ECharacterStatus::NonAttackable);
    return args.PushFlag(character && !character->HasStatus(mask));
}

int dkGetCharacterType(lua_State* L)
{
    return ReadCharacter(L, "dkGetCharacterType", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? c->GetKind() : 0); });
}

int dkGetCharacterFaction(lua_State* L)
{
    return ReadCharacter(L, "dkGetCharacterFaction", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c && c->GetSheet() ? c->GetSheet()->Faction : 0); });
}

int dkGetCharacterJobType(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharacterJobType", kBadArguments);
    args.Check(1, 1, "s");
    const CDataSheet_Character* sheet = SheetOfArgument(args, 1);
    return args.PushInt(sheet ? sheet->JobType : kUnknownJob);
}

int dkGetCharacterAttractions(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharacterAttractions", kBadArguments);
    args.Check(1, 1, "s");
    const CDataSheet_Character* sheet = SheetOfArgument(args, 1);
    args.PushInt(sheet ? sheet->Attraction1 : 1);
    args.PushInt(sheet ? sheet->Attraction2 : 1);
    return 2;
}

int dkGetCharacterName(lua_State* L)
{
    return ReadCharacter(L, "dkGetCharacterName", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         {
                             if (!c || !c->GetSheet())
                                 return args.PushNothing();
                             const char* text = c->GetSheet()->Name.Get();
                             return args.PushText(text ? text : "");
                         });
}

int dkGetCharacterSheetName(lua_State* L)
{
    return ReadCharacter(L, "dkGetCharacterSheetName", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c) {
                             return c && c->GetSheet() ? args.PushText(c->GetSheet()->GetName())
                                                       : args.PushNothing();
                         });
}

int dkGetCurrentDungeon(lua_State* L)
{
    return ReadCharacter(L, "dkGetCurrentDungeon", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? c->GetCurrentDungeon() : 0); });
}

int dkGetParentDungeon(lua_State* L)
{
    return ReadCharacter(L, "dkGetParentDungeon", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? c->GetParentDungeon() : 0); });
}

int dkGetTeam(lua_State* L)
{
    return ReadCharacter(L, "dkGetTeam", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? c->GetTeam() : 0); });
}

int dkChangeTeam(lua_State* L)
{
    CLuaArgs args(L, "dkChangeTeam", kBadArguments);
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
        character->SetTeam(args.Dungeon(2));
    return 0;
}

int dkIsAuthorisedMonsterDen(lua_State* L)
{
    return ReadCharacter(L, "dkIsAuthorisedMonsterDen", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         {
                             const CDataSheet_Config* config = c ? c->GetSession().GetConfig() : nullptr;
                             if (!config || !c->GetSheet())
                                 return args.PushBool(false);
                             for (int i = 0; i < config->MonsterDenCharacters.Count(); ++i)
                                 if (config->MonsterDenCharacters.GetAt(i) == c->GetSheet())
                                     return args.PushBool(true);
                             return args.PushBool(false);
                         });
}
} // namespace Gnar::LuaBindings
