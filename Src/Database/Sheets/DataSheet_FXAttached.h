// An effect attached to a bone of a dungeon-lord part.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_FXAttached : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_FXAttached>::value;

    CDataSheet_FXAttached();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRef<CDataSheet_FX> Fx;
    CSheetText Bone;
};
} // namespace Gnar
