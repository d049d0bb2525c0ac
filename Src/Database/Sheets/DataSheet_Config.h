// CDataSheet_Config, the sheet "GeneralConfig.config": the game-wide rules, experience tables,
// squad combinations and skills, dungeon levels, colours, buildable rooms, difficulty rows,
// resource conversions and the texture-quality suffixes.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
// Holds the game-wide settings as plain public members that VisitFields fills from one record.
// Embedded tables (TSheetRecords) contain their elements, while reference tables (TSheetRefs)
// point at sheets read from records of their own. The reading order is set by VisitFields and not
// by the declarations, though both lists run in the same order. Reference pointers are not ready
// until ReadSheetRecord has returned for the outermost record.
class CDataSheet_Config : public CDataSheet
{
public:
    // The constructor gives this id to the base class, and ReadSheetRecord refuses a record whose
    // stored id differs from the sheet's.
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Config>::value;
    static constexpr const char* kSheetName = "GeneralConfig.config";

    CDataSheet_Config();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    // The zero initialisers matter: they are what remains when a record ends before the field.
    int32_t BasePrecision = 0;
    int32_t BaseCriticalChance = 0;
    int32_t CriticalDamageMultiplier = 0;
    int32_t TankAggroMultiplier = 0;
    int32_t ExtraAttackRadius = 0;
    int32_t MaxMana = 0;
    int32_t MonsterLimitBase = 0;
    int32_t ThresholdBase = 0;
    int32_t Integer9 = 0;
    int32_t SquadXPFactor = 0;
    int32_t Integer11 = 0;
    int32_t ThresholdCount = 0;
    int32_t Integer13 = 0;
    int32_t LevelUpHealthPercent = 0;
    CSheetIntTable AvatarXP{128};
    // An absent sub-record takes no slot, so later ones move up: if the second of three is absent,
    // the third ends at index 1.
    TSheetRecords<CDataSheet_AvatarLevel> AvatarLevels{256};
    TSheetRecords<CDataSheet_CharacterCombo> CharacterCombos{256};
    // An empty stored name does keep its slot here, as a null entry, so check each pointer before
    // use.
    TSheetRefs<CDataSheet_Skill> SquadSkills{512};
    int32_t StorehouseSpace = 0;
    int32_t TreasureSpace = 0;
    float SpawnPoints = 0.0f;
    int32_t TrainingXP = 0;
    int32_t MushPerMeal = 0;
    int32_t HPPerMeal = 0;
    int32_t OtherRoomsCraft = 0;
    int32_t MonsterDenTreasureGain = 0;
    float MonsterDenWaitTime = 0.0f;
    TSheetRefs<CDataSheet_Character> MonsterDenCharacters{512};
    TSheetRecords<CDataSheet_TreasureLevel> TreasureLevels{256};
    int32_t SquadRepsPerMember = 0;
    float PrisonerTime = 0.0f;
    float Number4 = 0.0f;
    float Number5 = 0.0f;
    int32_t PrisonerDropQty = 0;
    float TransportTime = 0.0f;
    float RaidRefreshTime = 0.0f;
    float AggressPerSecond = 0.0f;
    float TrainLossAggress = 0.0f;
    float ShockLossAggress = 0.0f;
    float EatGainAggress = 0.0f;
    float PrisonerTrainAggress = 0.0f;
    float Number13 = 0.0f;
    float LevelUpAggress = 0.0f;
    float AgressBonusStart = 0.0f;
    float AgressMalusStart = 0.0f;
    TSheetRefs<CDataSheet_Spell> Spells{512};
    TSheetRecords<CDataSheet_DungeonLevel> DungeonLevels{256};
    CSheetIntTable UnlockPrices{128};
    TSheetRecords<CDataSheet_TeamColor> TeamColors{256};
    TSheetRefs<CDataSheet_DungeonLordColor> DungeonLordColors{512};
    int32_t TooltipDelay = 0;
    TSheetRefs<CDataSheet_Room> BuildableRooms{512};
    CSheetText DiffuseSuffix;
    CSheetText SpecularSuffix;
    CSheetText NormalSuffix;
    CSheetText Text4;
    CSheetText TrailSuffix;
    CSheetText SkinEffectSuffix;
    CSheetText NoiseSuffix;
    CSheetText CloudSuffix;
    CSheetText SpecialTrailTexture;
    // The reader clears a table before filling it, so a repeated read replaces the entries and
    // does not add to them.
    CSheetTextTable TrailTextures{128};
    CSheetText TrailTexture;
    TSheetRecords<CDataSheet_Difficulty> Difficulties{256};
    CSheetText GameModelFile;
    CSheetTextTable LoadingTexts{128};
    TSheetRecords<CDataSheet_MushMatConv> MushMatConversions{256};
};
} // namespace Gnar
