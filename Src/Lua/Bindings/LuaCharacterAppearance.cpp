// The script functions of characters: scales, the dungeon lord's skin rank, skin effects, and
// the preloads that start loading animation files before a scene or a skill plays them. Looks
// only: nothing here is read back by the rules, and no preload is waited for.
#include <string>
#include <vector>

#include "Common/Math/Vector3.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Game/Profile.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaSheetName.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace Gnar::LuaBindings
{
namespace
{
// The preloads' name buffers, their suffix included.
constexpr size_t kPreloadNameSize = 255;
constexpr int kNoEffect = -1;

enum class EAxis
{
    X,
    Y,
    Z,
};

// (id, scale): one axis takes the scale, the other two the link's uniform scale.
int SetAxisScale(lua_State* L, const char* function, EAxis axis)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushNothing();
    ZorRenderer::Link& link = character->GetRenderLink();
    const float uniform = link.GetScale();
    const float scale = args.Float(2);
    Common::Vector3 axes(uniform, uniform, uniform);
    if (axis == EAxis::X)
        axes.x = scale;
    else if (axis == EAxis::Y)
        axes.y = scale;
    else
        axes.z = scale;
    link.SetAxisScale(axes);
    return args.PushNothing();
}

// The render thread that loads, when one runs.
ZorRenderer::RenderThread* LoadingThread()
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    return thread && thread->IsRunning() ? thread : nullptr;
}

// Starts loading every animation of the model sheet in its set; nothing waits for the loads.
void PreloadModel(const CDataSheet_Model* model)
{
    if (!model || !model->ModelFile.Get() || !*model->ModelFile.Get())
        return;
    ZorRenderer::RenderThread* thread = LoadingThread();
    ZorRenderer::spQuery query;
    ZorRenderer::SkeletonAnimSet* set = ZorRenderer::CAnimManager::GetInstance().GetSkeletonAnimSet(
        thread, model->AnimationSet.Get(), &query);
    query = nullptr;
    if (!set)
        return;
    for (int i = 0; i < model->Animations.Count(); ++i)
    {
        const CDataSheet_Animations* entry = model->Animations.GetAt(i);
        if (!entry)
            continue;
        set->LoadAnimation(entry->File.Get(), entry->Name.Get(), thread, &query);
        query = nullptr;
    }
}

DataSheetManager* SheetsOf(const CLuaArgs& args)
{
    CActorSession* world = args.World();
    return world ? world->GetHost().GetSheets() : nullptr;
}

CProfile* ProfileOf(const CLuaArgs& args)
{
    CActorSession* world = args.World();
    return world ? world->GetHost().GetProfile() : nullptr;
}
} // namespace

int dkSetScale(lua_State* L)
{
    CLuaArgs args(L, "dkSetScale", kBadArguments);
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
        character->GetRenderLink().SetScale(args.Float(2));
    return args.PushNothing();
}
int dkSetXScale(lua_State* L)
{
    return SetAxisScale(L, "dkSetXScale", EAxis::X);
}
int dkSetYScale(lua_State* L)
{
    return SetAxisScale(L, "dkSetYScale", EAxis::Y);
}
int dkSetZScale(lua_State* L)
{
    return SetAxisScale(L, "dkSetZScale", EAxis::Z);
}
int dkGetBaseScale(lua_State* L)
{
    CLuaArgs args(L, "dkGetBaseScale", kBadArguments);
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    return args.PushNumber(character ? character->GetData().m_fModelScale : 1.0);
}
int dkChangeSkinRank(lua_State* L)
{
    CLuaArgs args(L, "dkChangeSkinRank", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorCharacter* character = args.Character(1);
    if (CDungeonLordModel* lord = character ? character->GetLordModel() : nullptr)
        lord->SetSkin(lord->GetColourIndex(), args.Int(2));
    return args.PushNothing();
}
int dkAddSkinEffect(lua_State* L)
{
    CLuaArgs args(L, "dkAddSkinEffect", kBadArguments);
    args.Check(7, 7, "nnnnnnn");
    CActorCharacter* character = args.Character(1);
    if (!character || !character->GetRenderObject())
        return args.PushInt(kNoEffect);
    const int16_t texture = static_cast<int16_t>(args.Int(6));
    return args.PushInt(character->AddSkinEffect(args.Float(2), args.Float(3), args.Float(4), args.Float(5),
                                                 texture, args.Float(7)));
}
int dkRemoveSkinEffect(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveSkinEffect", kBadArguments);
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    if (character && character->GetRenderObject())
        character->RemoveSkinEffect(args.Int(2));
    return args.PushNothing();
}
int dkPreloadCharacterAnim(lua_State* L)
{
    CLuaArgs args(L, "dkPreloadCharacterAnim", "Bad Arguments");
    args.Check(1, 1, "s");
    std::string name;
    if (!SuffixedSheetName("dkPreloadCharacterAnim", args.Text(1, ""), ".character", kPreloadNameSize, name))
        return args.PushNothing();
    const CDataSheet_Character* character = GetSheet<CDataSheet_Character>(SheetsOf(args), name.c_str());
    if (!character)
    {
        CLuaArgs::Message("Character doesn't exist");
        return args.PushNothing();
    }
    // Every variant as this player's profile shows it: what is drawn here is loaded.
    const CProfile* profile = ProfileOf(args);
    for (int i = 0; i < character->Armours.Count(); ++i)
        PreloadModel(profile ? profile->GetCharacterEntry(character, i) : character->Armours.GetAt(i));
    return args.PushNothing();
}
int dkPreloadModel(lua_State* L)
{
    CLuaArgs args(L, "dkPreloadModel", "Bad Arguments");
    args.Check(1, 1, "s");
    std::string name;
    if (SuffixedSheetName("dkPreloadModel", args.Text(1, ""), ".model", kPreloadNameSize, name))
        PreloadModel(GetSheet<CDataSheet_Model>(SheetsOf(args), name.c_str()));
    return args.PushNothing();
}
int dkPreloadAllModel(lua_State* L)
{
    CLuaArgs args(L, "dkPreloadAllModel", kBadArguments);
    DataSheetManager* sheets = SheetsOf(args);
    if (!sheets)
        return args.PushNothing();
    std::vector<const CDataSheet_Model*> models;
    for (const auto& [name, id] : sheets->GetSheetIds())
    {
        const size_t dot = name.find('.');
        if (dot == std::string::npos || name.compare(dot + 1, std::string::npos, "model") != 0)
            continue;
        // A listed name whose sheet cannot be fetched is passed over.
        if (const CDataSheet_Model* model = GetSheet<CDataSheet_Model>(sheets, name.c_str()))
            models.push_back(model);
    }
    for (const CDataSheet_Model* model : models)
        PreloadModel(model);
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings
