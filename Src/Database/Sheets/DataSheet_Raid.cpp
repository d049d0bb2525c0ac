// The record layout of CDataSheet_Raid.
#include "Src/Database/Sheets/DataSheet_Raid.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Hands the raid's fields to a visitor in declaration order, and answers two lookups on the
// record: which icon name to use and which loot table fits a difficulty.
CDataSheet_Raid::CDataSheet_Raid() : CDataSheet(kSheetClassId) {}

void CDataSheet_Raid::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Tooltip", Tooltip);
    visitor.Field("Icon", Icon);
    visitor.Field("RaidType", RaidType);
    visitor.Field("Difficulty", Difficulty);
    visitor.Field("Frame", Frame);
    visitor.Field("Prop", Prop);
    visitor.Field("EasyDrops", EasyDrops);
    visitor.Field("MediumDrops", MediumDrops);
    visitor.Field("HardDrops", HardDrops);
    visitor.Field("RaidDungeons", RaidDungeons);
}

const char* CDataSheet_Raid::GetIcon() const
{
    // The null test must come first, since the second test reads the text's first character.
    return Icon.IsNull() || Icon.Get()[0] == '\0' ? "mission" : Icon.Get();
}

// The pointer leads into this sheet, so it is valid only while the sheet lives.
const TSheetRecords<CDataSheet_Drop>* CDataSheet_Raid::GetDrops(int32_t difficulty) const
{
    switch (difficulty)
    {
    case 2:
        return &EasyDrops;
    case 3:
        return &MediumDrops;
    case 4:
        return &HardDrops;
    default:
        return nullptr;
    }
}
} // namespace Gnar
