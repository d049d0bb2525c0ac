// A character kind: type, names and images, movement and combat values, behaviours, skills, armours and
// weapons by level, body and menu place.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Character : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Character>::value;

    CDataSheet_Character();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t CharacterType = 0; // ECharacterType
    CSheetText Name;           // name key
    CSheetText AIFunction;
    CSheetText Image;
    CSheetText ButtonImage;
    float Speed = 0.0f;
    float Range = 0.0f;
    float Number3 = 0.0f;
    float Aura = 0.0f;
    float ScanRange = 0.0f;
    float MaxAgressiveness = 0.0f;
    bool UsesAgressiveness = false;
    int32_t DeathXP = 0;
    int32_t Health = 0;
    TSheetRecords<CDataSheet_Behaviours> Behaviours{256};
    TSheetRefs<CDataSheet_Skill> Skills{512};
    TSheetRefs<CDataSheet_Model> Armours{512};     // by armour level, first = level 0
    TSheetRefs<CDataSheet_Weapon> Weapons{512};    // by weapon level, first = level 0
    TSheetRef<CDataSheet_DungeonLord> DungeonLord; // null for characters that are no dungeon lord
    float Scale = 0.0f;
    int32_t Faction = 0; // EFactionType
    int32_t JobType = 0; // EJobType
    int32_t Attraction1 = 0;
    int32_t Attraction2 = 0;
    int32_t MenuSlot = 0; // 1 to 9 over three menu pages
    int32_t Integer9 = 0;
    int32_t DestructionRep = 0;
};
} // namespace Gnar
