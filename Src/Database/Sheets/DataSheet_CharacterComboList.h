// The character kinds of one squad combination.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_CharacterComboList : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_CharacterComboList>::value;

    CDataSheet_CharacterComboList();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRefs<CDataSheet_Character> Characters{512};
};
} // namespace Gnar
