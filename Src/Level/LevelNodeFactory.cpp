// The level node type table.
#include "Src/Level/LevelNodeFactory.h"

#include "Src/Level/LevelNodeDoor.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeEmpty.h"
#include "Src/Level/LevelNodeFoundation.h"
#include "Src/Level/LevelNodeInterestPoint.h"
#include "Src/Level/LevelNodeInterestPointTarget.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeTile.h"

namespace Gnar
{
Common::TMap<int32_t, CLevelNodeFactory::SEntry>& CLevelNodeFactory::Table()
{
    static Common::TMap<int32_t, SEntry> s_table;
    return s_table;
}

void CLevelNodeFactory::Register(int32_t type, Creator create, Copier copy)
{
    Table().Set(type, SEntry{create, copy});
}

const CLevelNodeFactory::SEntry* CLevelNodeFactory::Find(int32_t type)
{
    return Table().Find(type);
}

void CLevelNodeFactory::RegisterLevelTypes()
{
    Register(CLevelNodeEmpty::kType, &CreateLevelNodeOf<CLevelNodeEmpty>, &CopyLevelNodeOf<CLevelNodeEmpty>);
    Register(CLevelNodeTile::kType, &CreateLevelNodeOf<CLevelNodeTile>, &CopyLevelNodeOf<CLevelNodeTile>);
    Register(CLevelNodeFoundation::kType, &CreateLevelNodeOf<CLevelNodeFoundation>,
             &CopyLevelNodeOf<CLevelNodeFoundation>);
    Register(CLevelNodeElement::kType, &CreateLevelNodeOf<CLevelNodeElement>, &CopyLevelNodeOf<CLevelNodeElement>);
    Register(CLevelNodeDoor::kType, &CreateLevelNodeOf<CLevelNodeDoor>, &CopyLevelNodeOf<CLevelNodeDoor>);
    Register(CLevelNodeInterestPoint::kType, &CreateLevelNodeOf<CLevelNodeInterestPoint>,
             &CopyLevelNodeOf<CLevelNodeInterestPoint>);
    Register(CLevelNodeRoom::kType, &CreateLevelNodeOf<CLevelNodeRoom>, &CopyLevelNodeOf<CLevelNodeRoom>);
    Register(CLevelNodeInterestPointTarget::kType, &CreateLevelNodeOf<CLevelNodeInterestPointTarget>,
             &CopyLevelNodeOf<CLevelNodeInterestPointTarget>);
}
} // namespace Gnar
