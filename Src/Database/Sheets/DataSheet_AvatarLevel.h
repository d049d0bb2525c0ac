// An avatar's stats at one level, a sub-record of upgrades and of the general configuration.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_AvatarLevel : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_AvatarLevel>::value;

    CDataSheet_AvatarLevel();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Health = 0;
    int32_t Damage = 0;
    int32_t Armor = 0;
};
} // namespace Gnar
