// The limits and start of a camera.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Camera : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Camera>::value;

    CDataSheet_Camera();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    float MinDistance = 0.0f;
    float MaxDistance = 0.0f;
    float StartHeight = 0.0f;
    float Pitch = 0.0f;    // degrees, valid strictly between 0 and 90
    float MinPitch = 0.0f; // degrees
    float MaxPitch = 0.0f; // degrees
    float ScrollSpeed = 0.0f;
};
} // namespace Gnar
