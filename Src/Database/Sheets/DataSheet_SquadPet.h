// A squad pet: its name, image, model, animations and the skill it gives its squad.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_SquadPet : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SquadPet>::value;

    CDataSheet_SquadPet();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name; // name key
    CSheetText Image;
    CSheetText ModelFile;
    CSheetText AnimationSet;
    TSheetRecords<CDataSheet_Animations> Animations{256};
    TSheetRef<CDataSheet_Skill> Skill;
};
} // namespace Gnar
