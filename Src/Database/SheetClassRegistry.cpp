// The one place where sheet classes are registered: add a class's header and its line below.
#include "Src/Database/SheetClassRegistry.h"

#include <algorithm>
#include <cstring>

#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"
#include "Src/Database/Sheets/DataSheet_CharacterComboList.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Database/Sheets/DataSheet_MushMatConv.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"

namespace Gnar
{
namespace
{
template <typename T> std::unique_ptr<CDataSheet> Create()
{
    return std::make_unique<T>();
}

#define VORLUND_SHEET(name)                                                                                  \
    {                                                                                                        \
        TSheetClassId<CDataSheet_##name>::value, #name, &Create<CDataSheet_##name>                           \
    }

std::vector<SheetClassInfo> BuildClasses()
{
    std::vector<SheetClassInfo> classes = {
        VORLUND_SHEET(AvatarLevel), VORLUND_SHEET(DungeonLevel),       VORLUND_SHEET(TreasureLevel),
        VORLUND_SHEET(TeamColor),   VORLUND_SHEET(CharacterComboList), VORLUND_SHEET(CharacterCombo),
        VORLUND_SHEET(Difficulty),  VORLUND_SHEET(MushMatConv),        VORLUND_SHEET(Config),
    };
    std::sort(classes.begin(), classes.end(),
              [](const SheetClassInfo& a, const SheetClassInfo& b) { return a.id < b.id; });
    return classes;
}
#undef VORLUND_SHEET
} // namespace

const std::vector<SheetClassInfo>& RegisteredSheetClasses()
{
    static const std::vector<SheetClassInfo> s_classes = BuildClasses();
    return s_classes;
}

const SheetClassInfo* FindSheetClass(int32_t id)
{
    const auto& classes = RegisteredSheetClasses();
    const auto found =
        std::lower_bound(classes.begin(), classes.end(), id,
                         [](const SheetClassInfo& info, int32_t key) { return info.id < key; });
    return found != classes.end() && found->id == id ? &*found : nullptr;
}

const SheetClassInfo* FindSheetClass(const char* name)
{
    if (!name)
        return nullptr;
    for (const SheetClassInfo& info : RegisteredSheetClasses())
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

std::unique_ptr<CDataSheet> CreateSheet(int32_t id)
{
    const SheetClassInfo* info = FindSheetClass(id);
    return info ? info->create() : nullptr;
}

const char* SheetClassName(int32_t id)
{
    switch (id)
    {
#define VORLUND_SHEET_CLASS_NAME(classId, name)                                                              \
    case classId:                                                                                            \
        return #name;
        VORLUND_SHEET_CLASSES(VORLUND_SHEET_CLASS_NAME)
#undef VORLUND_SHEET_CLASS_NAME
    default:
        return nullptr;
    }
}
} // namespace Gnar
