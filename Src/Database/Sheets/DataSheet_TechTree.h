// A clan's tech tree: the packages it can unlock, by kind, and those it starts with.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_TechTree : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_TechTree>::value;

    CDataSheet_TechTree();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    TSheetRefs<CDataSheet_PackageCharacter> CharacterPackages{
        512}; // the unit page lists the start package, then these
    TSheetRefs<CDataSheet_PackageCharacter> CharacterPackages2{512};
    TSheetRefs<CDataSheet_PackageRoom> RoomPackages{512};
    TSheetRefs<CDataSheet_PackageEquipment> EquipmentPackages{512};
    TSheetRefs<CDataSheet_PackageTrap> TrapPackages{512};
    TSheetRefs<CDataSheet_PackageSquadPet> SquadPetPackages{512};
    TSheetRefs<CDataSheet_PackagePotion> PotionPackages{512};
    TSheetRefs<CDataSheet_PackageCard> CardPackages{512};
    TSheetRef<CDataSheet_PackageCharacter>
        StartCharacterPackage; // unlocked when the crafter starts, like the other start packages
    TSheetRef<CDataSheet_PackageRoom> StartRoomPackage;
    TSheetRef<CDataSheet_PackageEquipment> StartEquipmentPackage;
    TSheetRef<CDataSheet_PackageTrap> StartTrapPackage;
    TSheetRef<CDataSheet_PackageSquadPet> StartSquadPetPackage;
    TSheetRef<CDataSheet_PackagePotion> StartPotionPackage;
    TSheetRef<CDataSheet_PackageCard> StartCard; // applied at the start
};
} // namespace Gnar
