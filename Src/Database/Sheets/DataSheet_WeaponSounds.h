// A weapon's sounds: the random hit sounds, a main sound and a second table.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"

namespace Gnar
{
class CDataSheet_WeaponSounds : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_WeaponSounds>::value;

    CDataSheet_WeaponSounds();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_Sound> Sounds{256}; // a hit picks one at random
    CDataSheet_Sound MainSound;                  // played instead when asked for and named
    TSheetRecords<CDataSheet_Sound> Sounds2{256};
};
} // namespace Gnar
