// A bench world of one player dungeon on a zone grid (BuildZoneGrid), the sample sheets' host,
// and a script host whose functions reach the world; the query cell stands in the middle.
#pragma once

#include <cstdint>
#include <memory>

#include "BenchSampleSheets.h"
#include "BenchZoneGrid.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/LuaManager.h"

struct SZoneBenchWorld
{
    SZoneBenchWorld(int side, int zoneSide) : session(host)
    {
        scenario.Dungeons.Append(new Gnar::CDataSheet_DungeonInfo());
        session.Init(&scenario, 0, false);
        dungeon = session.GetDungeon(1);
        BuildZoneGrid(*dungeon->GetGrid(), side, zoneSide);
        query = side / 2 * side + side / 2;
    }
    // Starts the script host on the world, once the bench has placed what it queries.
    void StartScripts()
    {
        lua.SetRandom(&host.GetRandom());
        lua.StartLua("");
        context = std::make_unique<Gnar::CLuaBindingContext>(session);
        context->Attach(&lua);
    }

    CSheetBenchHost host{1};
    Gnar::CDataSheet_Scenario scenario;
    Gnar::CActorSession session;
    Gnar::CActorDungeon* dungeon = nullptr;
    int32_t query = 0;
    Gnar::CLuaManager lua;
    std::unique_ptr<Gnar::CLuaBindingContext> context;
};
