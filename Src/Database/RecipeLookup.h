// The recipe lookups by recipe type: the seven item recipe classes and their product names.
#pragma once

#include "Common/Assert.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Database/Sheets/DataSheet_RecipeArmor.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Database/Sheets/DataSheet_RecipePotion.h"
#include "Src/Database/Sheets/DataSheet_RecipeScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_RecipeSquadPet.h"
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"
#include "Src/Database/Sheets/DataSheet_RecipeWeapon.h"

namespace Gnar
{
// Recipe types; each item recipe class gives its own as kRecipeType.
enum ERecipeType : int32_t
{
    RecipeType_Room = 1,
    RecipeType_Character = 2,
    RecipeType_Armor = 3,
    RecipeType_Weapon = 4,
    RecipeType_Trap = 5,
    RecipeType_SquadPet = 6,
    RecipeType_Potion = 7,
    RecipeType_Card = 8,
    RecipeType_ScenarioCraft = 9,
};

// The product name of the recipe of class T with that sheet id, in the running game's sheets;
// ingredients receives the recipe's cost. An unknown recipe shows "Recipe not found" and gives
// null with ingredients untouched; a recipe without a product gives null.
template <typename T>
const char* GetRecipeProduct(int32_t recipeId, const TSheetRecords<CDataSheet_Ingredients>*& ingredients)
{
    T* recipe = GetSheetById<T>(DataSheetManager::GetActive(), recipeId);
    if (!recipe)
    {
        Common::ShowAssert("Recipe not found");
        return nullptr;
    }
    ingredients = &recipe->Ingredients;
    const CDataSheet* product = recipe->Product.GetBase();
    return product ? product->GetName() : nullptr;
}

// Calls visit with the recipe as its item recipe class of that kind (2 to 7 and 9) and returns
// its result; fallback for another kind or a null recipe.
template <typename R, typename Visit>
R VisitItemRecipe(int32_t kind, const CDataSheet* recipe, R fallback, Visit visit)
{
    if (!recipe)
        return fallback;
    switch (kind)
    {
    case RecipeType_Character:
        return visit(*static_cast<const CDataSheet_RecipeCharacter*>(recipe));
    case RecipeType_Armor:
        return visit(*static_cast<const CDataSheet_RecipeArmor*>(recipe));
    case RecipeType_Weapon:
        return visit(*static_cast<const CDataSheet_RecipeWeapon*>(recipe));
    case RecipeType_Trap:
        return visit(*static_cast<const CDataSheet_RecipeTrap*>(recipe));
    case RecipeType_SquadPet:
        return visit(*static_cast<const CDataSheet_RecipeSquadPet*>(recipe));
    case RecipeType_Potion:
        return visit(*static_cast<const CDataSheet_RecipePotion*>(recipe));
    case RecipeType_ScenarioCraft:
        return visit(*static_cast<const CDataSheet_RecipeScenarioCraft*>(recipe));
    default:
        return fallback;
    }
}
} // namespace Gnar
