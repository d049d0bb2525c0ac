// The fx sheet of a script's name.
#include "Src/Lua/Bindings/LuaFxSheet.h"

#include <cstdio>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_FX.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int kSheetNameSize = 48;
} // namespace

const CDataSheet_FX* FindFxSheet(const CActorSession& world, const char* name)
{
    char sheetName[kSheetNameSize];
    // A null name looks up ".fx". Names up to 44 characters keep the whole suffix; a longer one
    // loses part of it to the cut, so it can only match a sheet named that way.
    std::snprintf(sheetName, sizeof(sheetName), "%s.fx", name ? name : "");
    return Gnar::GetSheet<CDataSheet_FX>(world.GetHost().GetSheets(), sheetName);
}
} // namespace Gnar::LuaBindings
