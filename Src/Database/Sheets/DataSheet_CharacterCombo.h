// A squad combination: candidate squads in groups of three by variant, and skills.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_CharacterCombo : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_CharacterCombo>::value;

    CDataSheet_CharacterCombo();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_CharacterComboList> Lists{256};
    TSheetRefs<CDataSheet_Skill> Skills{512};
};
} // namespace Gnar
