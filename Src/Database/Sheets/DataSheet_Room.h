// A room kind: its texts, prefab, decals and images, its kind, worker flags, price, reputation and times.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class DataSheetManager;

class CDataSheet_Room : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Room>::value;

    CDataSheet_Room();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name; // name key
    CSheetText Text2;
    CSheetText SkillName;  // base of the names of its three skills
    CSheetText PrefabFile; // no prefab when empty
    CSheetText DecalValid;
    CSheetText DecalInvalid;
    CSheetText DecalRestricted;
    CSheetText DecalBuild;
    CSheetText ButtonImage;
    CSheetText Text10;
    int32_t RoomType = 0; // ERoomType
    CSheetText Text11;
    CSheetText Text12;
    bool WorkerRequired = false;
    bool WorkerIsUser = false;
    bool Highlight = false;
    bool HasGauge = false;
    int32_t Price = 0;          // paid in Material
    int32_t ReputationType = 0; // EReputationType
    int32_t Reputation = 0;
    float RepairTime = 0.0f; // seconds
    float BuildTime = 0.0f;  // seconds
};

// The sheet name of a room kind ("kitchen.room" for 4); null, after the "Enum not switched"
// assertion, for a kind without a room sheet.
const char* RoomSheetName(int32_t roomType);
// The room sheet of a room kind; null when the kind has none or its sheet is missing.
CDataSheet_Room* GetRoomSheetByType(DataSheetManager* manager, int32_t roomType);
} // namespace Gnar
