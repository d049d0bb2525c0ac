// The lookup of a dungeon's build-order side.
#include "Src/Request/Build/BuildOrderDungeon.h"

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"

namespace Gnar
{
namespace
{
// The finder is created on first use, and the returned reference lets the setter replace it in
// place.
IBuildOrderDungeon::Finder& CurrentFinder()
{
    static IBuildOrderDungeon::Finder finder;
    return finder;
}
} // namespace

IBuildOrderDungeon* FindBuildOrderDungeon(CActorSession* session, int8_t dungeon)
{
    // A set finder decides alone: its null is final, and it is called even with a null session.
    if (CurrentFinder())
        return CurrentFinder()(session, dungeon);
    if (!session)
        return nullptr;
    return dynamic_cast<IBuildOrderDungeon*>(session->GetDungeon(dungeon));
}

void SetBuildOrderDungeonFinder(IBuildOrderDungeon::Finder finder)
{
    CurrentFinder() = std::move(finder);
}
} // namespace Gnar
