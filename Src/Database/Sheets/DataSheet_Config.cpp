// The record layout of the general configuration sheet, in stored order.
#include "Src/Database/Sheets/DataSheet_Config.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks the whole general configuration in stored order, handing each member to the visitor, which
// picks the way to read it from the member's type. Nothing in the record marks where a field
// starts, so one line added, dropped or moved here puts the fields after it out of step. Embedded
// tables recurse into the VisitFields of their elements with the same visitor, while reference
// tables only queue names for the manager.
CDataSheet_Config::CDataSheet_Config() : CDataSheet(kSheetClassId) {}

void CDataSheet_Config::VisitFields(ISheetFieldVisitor& visitor)
{
    // Fourteen integers stand in a row up to LevelUpHealthPercent, 56 bytes in all; a swap among
    // them would go unnoticed by the reader.
    visitor.Field("BasePrecision", BasePrecision);
    visitor.Field("BaseCriticalChance", BaseCriticalChance);
    visitor.Field("CriticalDamageMultiplier", CriticalDamageMultiplier);
    visitor.Field("TankAggroMultiplier", TankAggroMultiplier);
    visitor.Field("ExtraAttackRadius", ExtraAttackRadius);
    visitor.Field("MaxMana", MaxMana);
    visitor.Field("MonsterLimitBase", MonsterLimitBase);
    visitor.Field("ThresholdBase", ThresholdBase);
    // This value has to be visited even if nothing uses it, or SquadXPFactor would receive it
    // instead.
    visitor.Field("Integer9", Integer9);
    visitor.Field("SquadXPFactor", SquadXPFactor);
    visitor.Field("Integer11", Integer11);
    visitor.Field("ThresholdCount", ThresholdCount);
    visitor.Field("Integer13", Integer13);
    visitor.Field("LevelUpHealthPercent", LevelUpHealthPercent);
    // Stored as a count and then the integers, so 10 entries take 44 bytes.
    visitor.Field("AvatarXP", AvatarXP);
    // Each element is a present flag and then three integers, 16 bytes, or just the 4-byte flag
    // when it is absent.
    visitor.Field("AvatarLevels", AvatarLevels);
    // The deepest nesting here: each combination holds lists, and each list holds character
    // references.
    visitor.Field("CharacterCombos", CharacterCombos);
    visitor.Field("SquadSkills", SquadSkills);
    visitor.Field("StorehouseSpace", StorehouseSpace);
    visitor.Field("TreasureSpace", TreasureSpace);
    // A float among integers; changing the member's type would change how this value is read.
    visitor.Field("SpawnPoints", SpawnPoints);
    visitor.Field("TrainingXP", TrainingXP);
    visitor.Field("MushPerMeal", MushPerMeal);
    visitor.Field("HPPerMeal", HPPerMeal);
    visitor.Field("OtherRoomsCraft", OtherRoomsCraft);
    visitor.Field("MonsterDenTreasureGain", MonsterDenTreasureGain);
    visitor.Field("MonsterDenWaitTime", MonsterDenWaitTime);
    visitor.Field("MonsterDenCharacters", MonsterDenCharacters);
    visitor.Field("TreasureLevels", TreasureLevels);
    visitor.Field("SquadRepsPerMember", SquadRepsPerMember);
    visitor.Field("PrisonerTime", PrisonerTime);
    visitor.Field("Number4", Number4);
    visitor.Field("Number5", Number5);
    visitor.Field("PrisonerDropQty", PrisonerDropQty);
    visitor.Field("TransportTime", TransportTime);
    visitor.Field("RaidRefreshTime", RaidRefreshTime);
    visitor.Field("AggressPerSecond", AggressPerSecond);
    visitor.Field("TrainLossAggress", TrainLossAggress);
    visitor.Field("ShockLossAggress", ShockLossAggress);
    visitor.Field("EatGainAggress", EatGainAggress);
    visitor.Field("PrisonerTrainAggress", PrisonerTrainAggress);
    visitor.Field("Number13", Number13);
    visitor.Field("LevelUpAggress", LevelUpAggress);
    visitor.Field("AgressBonusStart", AgressBonusStart);
    visitor.Field("AgressMalusStart", AgressMalusStart);
    visitor.Field("Spells", Spells);
    visitor.Field("DungeonLevels", DungeonLevels);
    visitor.Field("UnlockPrices", UnlockPrices);
    // Team colours are embedded in this record, while the dungeon lord colours on the next line
    // are names of separate sheets.
    visitor.Field("TeamColors", TeamColors);
    visitor.Field("DungeonLordColors", DungeonLordColors);
    visitor.Field("TooltipDelay", TooltipDelay);
    visitor.Field("BuildableRooms", BuildableRooms);
    visitor.Field("DiffuseSuffix", DiffuseSuffix);
    visitor.Field("SpecularSuffix", SpecularSuffix);
    visitor.Field("NormalSuffix", NormalSuffix);
    visitor.Field("Text4", Text4);
    visitor.Field("TrailSuffix", TrailSuffix);
    visitor.Field("SkinEffectSuffix", SkinEffectSuffix);
    visitor.Field("NoiseSuffix", NoiseSuffix);
    visitor.Field("CloudSuffix", CloudSuffix);
    visitor.Field("SpecialTrailTexture", SpecialTrailTexture);
    // A table of texts between two single texts; its stored count comes first, so it cannot trade
    // places with either neighbour.
    visitor.Field("TrailTextures", TrailTextures);
    visitor.Field("TrailTexture", TrailTexture);
    visitor.Field("Difficulties", Difficulties);
    visitor.Field("GameModelFile", GameModelFile);
    visitor.Field("LoadingTexts", LoadingTexts);
    // As the last field, this is the first to be lost when a record is too short.
    visitor.Field("MushMatConversions", MushMatConversions);
}
} // namespace Gnar
