// The level node type table.
#include "Src/Level/LevelNodeFactory.h"

#include "Src/Level/LevelNodeCloud.h"
#include "Src/Level/LevelNodeDecal.h"
#include "Src/Level/LevelNodeDoor.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeEmpty.h"
#include "Src/Level/LevelNodeFoundation.h"
#include "Src/Level/LevelNodeInterestPoint.h"
#include "Src/Level/LevelNodeInterestPointTarget.h"
#include "Src/Level/LevelNodeLake.h"
#include "Src/Level/LevelNodeLight.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeParticle.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelNodeSound.h"
#include "Src/Level/LevelNodeTile.h"

namespace Gnar
{
// Maps a node type number to the functions that create and copy nodes of that type. Register and
// Find both reach the map through this function, so whichever runs first constructs it.
// RegisterLevelTypes has to run before Find can return the types it enters.
Common::TMap<int32_t, CLevelNodeFactory::SEntry>& CLevelNodeFactory::Table()
{
    // Being local to the function, the map exists before its first use, whatever order other
    // static objects are initialised in.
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
    // Creator and copier of an entry must name the same class: the copier casts the source to its
    // class and returns null when that fails. Type 11, for example, is created by new
    // CLevelNodeDecal(element, 11), and its copy takes the type number from the source.
    Register(CLevelNodeEmpty::kType, &CreateLevelNodeOf<CLevelNodeEmpty>, &CopyLevelNodeOf<CLevelNodeEmpty>);
    Register(CLevelNodeTile::kType, &CreateLevelNodeOf<CLevelNodeTile>, &CopyLevelNodeOf<CLevelNodeTile>);
    // Foundations and doors derive from the tile class but need entries of their own. The tile's
    // copier would accept them, since its cast succeeds, yet it would build a plain tile, and a
    // door would lose its default state.
    Register(CLevelNodeFoundation::kType, &CreateLevelNodeOf<CLevelNodeFoundation>,
             &CopyLevelNodeOf<CLevelNodeFoundation>);
    Register(CLevelNodeElement::kType, &CreateLevelNodeOf<CLevelNodeElement>,
             &CopyLevelNodeOf<CLevelNodeElement>);
    Register(CLevelNodeDoor::kType, &CreateLevelNodeOf<CLevelNodeDoor>, &CopyLevelNodeOf<CLevelNodeDoor>);
    Register(CLevelNodeInterestPoint::kType, &CreateLevelNodeOf<CLevelNodeInterestPoint>,
             &CopyLevelNodeOf<CLevelNodeInterestPoint>);
    Register(CLevelNodeRoom::kType, &CreateLevelNodeOf<CLevelNodeRoom>, &CopyLevelNodeOf<CLevelNodeRoom>);
    Register(CLevelNodeInterestPointTarget::kType, &CreateLevelNodeOf<CLevelNodeInterestPointTarget>,
             &CopyLevelNodeOf<CLevelNodeInterestPointTarget>);
    Register(CLevelNodeSound::kType, &CreateLevelNodeOf<CLevelNodeSound>, &CopyLevelNodeOf<CLevelNodeSound>);
    Register(CLevelNodeLightPoint::kType, &CreateLevelNodeOf<CLevelNodeLightPoint>,
             &CopyLevelNodeOf<CLevelNodeLightPoint>);
    Register(CLevelNodeLight::kType, &CreateLevelNodeOf<CLevelNodeLight>, &CopyLevelNodeOf<CLevelNodeLight>);
    Register(CLevelNodeDecal::kType, &CreateLevelNodeOf<CLevelNodeDecal>, &CopyLevelNodeOf<CLevelNodeDecal>);
    Register(CLevelNodeParticle::kType, &CreateLevelNodeOf<CLevelNodeParticle>,
             &CopyLevelNodeOf<CLevelNodeParticle>);
    Register(CLevelNodeLake::kType, &CreateLevelNodeOf<CLevelNodeLake>, &CopyLevelNodeOf<CLevelNodeLake>);
    Register(CLevelNodeCloud::kType, &CreateLevelNodeOf<CLevelNodeCloud>, &CopyLevelNodeOf<CLevelNodeCloud>);
}
} // namespace Gnar
