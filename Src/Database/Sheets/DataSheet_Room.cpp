// The record layout of CDataSheet_Room.
#include "Src/Database/Sheets/DataSheet_Room.h"

#include "Common/Assert.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Describes a room kind's record to a visitor and finds the record that belongs to a room type.
// The lookup goes in two steps: RoomSheetName turns the type into a fixed sheet name, and
// GetRoomSheetByType asks the sheet manager for the sheet of that name.
CDataSheet_Room::CDataSheet_Room() : CDataSheet(kSheetClassId) {}

void CDataSheet_Room::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Text2", Text2);
    visitor.Field("SkillName", SkillName);
    visitor.Field("PrefabFile", PrefabFile);
    visitor.Field("DecalValid", DecalValid);
    visitor.Field("DecalInvalid", DecalInvalid);
    visitor.Field("DecalRestricted", DecalRestricted);
    visitor.Field("DecalBuild", DecalBuild);
    visitor.Field("ButtonImage", ButtonImage);
    visitor.Field("Text10", Text10);
    // This integer sits between Text10 and Text11, so the texts are not one unbroken run.
    visitor.Field("RoomType", RoomType);
    visitor.Field("Text11", Text11);
    visitor.Field("Text12", Text12);
    visitor.Field("WorkerRequired", WorkerRequired);
    visitor.Field("WorkerIsUser", WorkerIsUser);
    visitor.Field("Highlight", Highlight);
    visitor.Field("HasGauge", HasGauge);
    visitor.Field("Price", Price);
    visitor.Field("ReputationType", ReputationType);
    visitor.Field("Reputation", Reputation);
    visitor.Field("RepairTime", RepairTime);
    visitor.Field("BuildTime", BuildTime);
}

// The names are string literals, so the caller never frees them.
const char* RoomSheetName(int32_t roomType)
{
    switch (roomType)
    {
    case 1:
        return "nursery.room";
    case 2:
        return "cult.room";
    case 3:
        return "dive.room";
    case 4:
        return "kitchen.room";
    case 5:
        return "monster_den.room";
    case 6:
        return "fungi_farm.room";
    case 7:
        return "prison.room";
    case 8:
        return "stockroom.room";
    case 9:
        return "treasury.room";
    case 10:
        return "training_room.room";
    case 11:
        return "workshop.room";
    case 12:
        return "arcanium.room";
    case 13:
        return "brewery.room";
    // The numbers jump from 13 to 16: 14 and 15 have no case and end in the assertion below.
    case 16:
        return "screamatorium.room";
    case 17:
        return "extractor.room";
    case 18:
        return "sacrifice.room";
    default:
        Common::ShowAssert("Enum not switched");
        return nullptr;
    }
}

CDataSheet_Room* GetRoomSheetByType(DataSheetManager* manager, int32_t roomType)
{
    const char* name = RoomSheetName(roomType);
    // Type 4 looks up "kitchen.room"; type 14 yields a null name, so the manager is not asked at
    // all.
    return name ? GetSheet<CDataSheet_Room>(manager, name) : nullptr;
}
} // namespace Gnar
