// The record layout of CDataSheet_Scenario.
#include "Src/Database/Sheets/DataSheet_Scenario.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Takes a visitor through a whole scenario: texts and mode first, then dungeons and player limits,
// then loot, and finally the world map with its clans and raids. Some fields are plain values,
// while others hold nested records or references to other sheets.
CDataSheet_Scenario::CDataSheet_Scenario() : CDataSheet(kSheetClassId) {}

void CDataSheet_Scenario::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Title", Title);
    visitor.Field("Chapter", Chapter);
    visitor.Field("Description", Description);
    visitor.Field("LoadingText", LoadingText);
    visitor.Field("Text4", Text4);
    visitor.Field("MapName", MapName);
    visitor.Field("ScriptFile", ScriptFile);
    visitor.Field("ScenarioType", ScenarioType);
    visitor.Field("Flag1", Flag1);
    visitor.Field("Hidden", Hidden);
    visitor.Field("NoCentralReverb", NoCentralReverb);
    // This dungeon is a member held by value, whereas WorldMap below is a reference to a sheet.
    visitor.Field("MainDungeon", MainDungeon);
    visitor.Field("MaxPlayers", MaxPlayers);
    visitor.Field("MinPlayers", MinPlayers);
    visitor.Field("Teams", Teams);
    visitor.Field("Dungeons", Dungeons);
    visitor.Field("DropTotal", DropTotal);
    // The four drop lists have the same type, so only name and order tell them apart.
    visitor.Field("Drops", Drops);
    visitor.Field("AvatarDrops", AvatarDrops);
    visitor.Field("MonsterDrops", MonsterDrops);
    visitor.Field("HeroDrops", HeroDrops);
    visitor.Field("WorldMap", WorldMap);
    visitor.Field("Clans", Clans);
    visitor.Field("Raids", Raids);
}
} // namespace Gnar
