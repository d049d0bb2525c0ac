// A card: its name key, the crafter's card list it joins and its image.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_PackageCard : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_PackageCard>::value;

    CDataSheet_PackageCard();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    int32_t CardList = 0;
    CSheetText Image; // image of the "cards" image set
    CSheetText Text3;
};
} // namespace Gnar
