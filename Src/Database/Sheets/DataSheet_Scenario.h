// A scenario: script, players and mode, the map's dungeons, loot tables, clans, world map and raids.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"

namespace Gnar
{
class CDataSheet_Scenario : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Scenario>::value;

    CDataSheet_Scenario();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Title;
    int32_t Chapter = 0;    // campaign chapter 1 to 4
    CSheetText Description; // text key of the lobby, loading and end screens
    CSheetText LoadingText;
    CSheetText Text4;
    CSheetText MapName;
    CSheetText ScriptFile;    // loaded, forced, when not empty
    int32_t ScenarioType = 0; // EScenarioType
    bool Flag1 = false;
    bool Hidden = false; // not listed nor counted by the skirmish menus
    bool NoCentralReverb = false;
    CDataSheet_DungeonInfo MainDungeon; // filled only when the record holds it
    int32_t MaxPlayers = 0;
    int32_t MinPlayers = 0;
    int32_t Teams = 0;
    TSheetRecords<CDataSheet_DungeonInfo> Dungeons{256};
    int32_t DropTotal = 0; // total weight of every drop roll
    TSheetRecords<CDataSheet_Drop> Drops{256};
    TSheetRecords<CDataSheet_Drop> AvatarDrops{256};
    TSheetRecords<CDataSheet_Drop> MonsterDrops{256};
    TSheetRecords<CDataSheet_Drop> HeroDrops{256};
    TSheetRef<CDataSheet_WorldMap> WorldMap;
    TSheetRefs<CDataSheet_Clan> Clans{512};
    TSheetRefs<CDataSheet_Raid> Raids{512}; // the raids placed on the world map
};
} // namespace Gnar
