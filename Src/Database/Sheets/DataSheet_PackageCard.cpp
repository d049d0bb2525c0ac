// The record layout of CDataSheet_PackageCard.
#include "Src/Database/Sheets/DataSheet_PackageCard.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the card's name key, the number of the list it joins, its image and a further
// text, in that order.
CDataSheet_PackageCard::CDataSheet_PackageCard() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageCard::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("CardList", CardList);
    visitor.Field("Image", Image);
    visitor.Field("Text3", Text3);
}
} // namespace Gnar
