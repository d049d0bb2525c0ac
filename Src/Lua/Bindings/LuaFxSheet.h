// FindFxSheet: the fx sheet a script names without its suffix: the name with ".fx" appended,
// cut to 47 characters, looked up in the world's sheets; null when there is none.
#pragma once

namespace Gnar
{
class CActorSession;
class CDataSheet_FX;

namespace LuaBindings
{
const CDataSheet_FX* FindFxSheet(const CActorSession& world, const char* name);
} // namespace LuaBindings
} // namespace Gnar
