// A sound group: its own sounds and the weapon-sound sets registered with it.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_SoundGroup : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SoundGroup>::value;

    CDataSheet_SoundGroup();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_Sound> Sounds{256};
    TSheetRefs<CDataSheet_WeaponSounds> WeaponSounds{512};
};
} // namespace Gnar
