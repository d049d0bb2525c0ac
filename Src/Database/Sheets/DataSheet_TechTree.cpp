// The record layout of CDataSheet_TechTree.
#include "Src/Database/Sheets/DataSheet_TechTree.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a tech tree: one text, then eight package lists, then seven starting
// entries. The starting entries follow the same order of kinds as the lists.
CDataSheet_TechTree::CDataSheet_TechTree() : CDataSheet(kSheetClassId) {}

void CDataSheet_TechTree::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("CharacterPackages", CharacterPackages);
    // A second character list under its own name; the two stay separate fields.
    visitor.Field("CharacterPackages2", CharacterPackages2);
    visitor.Field("RoomPackages", RoomPackages);
    visitor.Field("EquipmentPackages", EquipmentPackages);
    visitor.Field("TrapPackages", TrapPackages);
    visitor.Field("SquadPetPackages", SquadPetPackages);
    visitor.Field("PotionPackages", PotionPackages);
    visitor.Field("CardPackages", CardPackages);
    // The two character lists share this one starting entry, which is why there are seven entries
    // for eight lists.
    visitor.Field("StartCharacterPackage", StartCharacterPackage);
    visitor.Field("StartRoomPackage", StartRoomPackage);
    visitor.Field("StartEquipmentPackage", StartEquipmentPackage);
    visitor.Field("StartTrapPackage", StartTrapPackage);
    visitor.Field("StartSquadPetPackage", StartSquadPetPackage);
    visitor.Field("StartPotionPackage", StartPotionPackage);
    visitor.Field("StartCard", StartCard);
}
} // namespace Gnar
