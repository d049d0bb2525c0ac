// CLevel: loading level files, the node factory's filters, copies and the tileset.
#include "Src/Level/Level.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeFactory.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/LevelXml.h"
#include "Src/Level/TilesetEntry.h"
#include "Src/SaveManager/SaveManager.h"

namespace Gnar
{
namespace
{
// The level whose room prefabs CreateRoom copies from. Not owned: SetCurrent sets it, and the
// destructor clears it when that very level goes.
CLevel* s_pCurrent = nullptr;

// Node kinds treated specially below. They are compared with the number in a LevelNode's "Type"
// attribute, so they have to agree with the level files and the node factory.
constexpr int32_t kTypeEmpty = 2;
constexpr int32_t kTypeLight = 16;
constexpr int32_t kTypeRoom = 28;
constexpr int32_t kTypeElement = 31;

// Whether a node named for a clan stays: with clan 0 or 1, a name beginning with "clan" must
// be "clan0" or "clan1" for that clan.
bool PassesClanFilter(const TiXmlElement& element, int32_t clan)
{
    // Any other clan value switches the filter off, so the nodes of both clans stay.
    if (clan != 0 && clan != 1)
        return true;
    const char* name = LevelChildText(element, "Name");
    if (!name || std::strncmp(name, "clan", 4) != 0)
        return true;
    char wanted[25];
    std::snprintf(wanted, sizeof(wanted), "clan%i", clan);
    // The whole name is compared. For clan 1, "clan1" stays while "clan0" and "clan1_banner" go;
    // "banner_clan0" has already passed above, since it does not begin with "clan".
    return std::strcmp(name, wanted) == 0;
}

// Starts at the parent itself and climbs to the top, so the group may be any number of levels up.
// It relies on the parents CreateNode sets before it goes on to the children.
bool IsUnderHallProps(const CLevelNode* parent)
{
    for (const CLevelNode* node = parent; node; node = node->GetParent())
        if (std::strcmp(node->GetName(), "HallProps") == 0)
            return true;
    return false;
}

// Whether the element and its children are left out of this load.
bool IsSkipped(const TiXmlElement& element, int32_t type, const CLevelNode* parent, int32_t clan)
{
    const bool loading = CSaveManager::IsLoadingNow();
    // While a save is loading no light is made from the level file, whatever its clan name.
    if (type == kTypeLight && loading)
        return true;
    if ((type == kTypeEmpty || type == kTypeLight) && !PassesClanFilter(element, clan))
        return true;
    if (type == kTypeElement)
    {
        if (loading && IsUnderHallProps(parent))
            return true; // the save restores the hall props
        const char* name = LevelChildText(element, "Name");
        // Applies to new games and loads alike, and "gateway" may stand anywhere in the name.
        if (name && std::strstr(name, "gateway"))
            return true;
    }
    if (type == kTypeRoom && loading)
    {
        // A room of a room sheet comes back with the save.
        char name[CLevelNode::kNameSize];
        ReadLevelText(element, "Name", name, sizeof(name));
        // The sheet is looked up by the room's name with a suffix, so "vault" asks for
        // "vault.room". A room without such a sheet is made from the level file even during a
        // load.
        std::string sheetName = std::string(name) + ".room";
        sheetName.resize(std::min<size_t>(sheetName.size(), 63)); // a 64-character buffer
        DataSheetManager* sheets = DataSheetManager::GetActive();
        if (sheets && GetSheet<CDataSheet_Room>(sheets, sheetName.c_str()))
            return true;
    }
    return false;
}

// Takes the node's placement as relative to the transform and overwrites it with the result, so
// calling it twice on one node would apply the transform twice.
void PlaceUnder(CLevelNode& node, const NodeTransform& transform)
{
    const NodeTransform world = transform.Place({node.GetRotation(), node.GetPosition()});
    node.SetRotation(world.m_rotation);
    node.SetPosition(world.m_position);
}

// Follows Props, Objects and LevelNode; null when one of them is missing, which makes
// LoadLevelNodes do nothing.
const TiXmlElement* FirstObject(const TiXmlElement& root)
{
    const TiXmlElement* props = root.FirstChildElement("Props");
    const TiXmlElement* objects = props ? props->FirstChildElement("Objects") : nullptr;
    return objects ? objects->FirstChildElement("LevelNode") : nullptr;
}
} // namespace

CLevel::CLevel()
{
    // CreateNode and CloneLevelNode look up their makers in the factory, so the types are
    // registered before a level can load anything.
    CLevelNodeFactory::RegisterLevelTypes();
}

CLevel::~CLevel()
{
    Clear();
    // Another level may have become current meanwhile; its pointer must stay.
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

CLevel* CLevel::GetCurrent()
{
    return s_pCurrent;
}

void CLevel::SetCurrent(CLevel* level)
{
    s_pCurrent = level;
}

// The list owns its prefabs. Taking the last one out each time empties the list while it deletes,
// so no dead pointer stays behind.
template <typename T> void CLevel::DeletePrefabs(Common::TSlotList<T*>& prefabs)
{
    while (prefabs.Count() > 0)
        delete prefabs.RemoveAt(prefabs.Count() - 1);
}

void CLevel::Clear()
{
    DeletePrefabs(m_roomPrefabs);
    DeletePrefabs(m_elementPrefabs);
    // The entries are reached only through the map, so they are deleted before it is emptied. A
    // TilesetEntry pointer kept from before is no longer valid afterwards.
    for (int32_t i = 0; i < m_tileset.Count(); ++i)
        delete m_tileset[i].value;
    m_tileset.Elements().Clear();
}

void CLevel::Load(const char* fileName, bool withTileset, const NodeTransform& transform,
                  CLevelNodeGroup* parent, int32_t octree, int32_t clan)
{
    TiXmlDocument document;
    // A file that cannot be read leaves the parent and the tileset as they were.
    if (!Common::LoadXmlDocument(document, fileName, Common::DATA_KIND_XML))
        return;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return;
    if (parent)
    {
        // The parent gets its transform and its own data from the root before any child is made
        // under it.
        parent->SetTransform(transform);
        parent->ReadRoot(*root, octree, clan);
    }
    // Read before the nodes, so the file's tileset entries are in the map when its first tile is
    // created.
    if (withTileset)
        ReadTileset(*root);
    LoadLevelNodes(parent, *root, transform, octree, clan);
}

void CLevel::LoadLevelNodes(CLevelNodeGroup* parent, const TiXmlElement& root, const NodeTransform& transform,
                            int32_t octree, int32_t clan)
{
    // The parent is passed twice: as the root that takes in every node and as the direct parent of
    // the top ones.
    for (const TiXmlElement* node = FirstObject(root); node; node = node->NextSiblingElement("LevelNode"))
        CreateNode(*node, transform, parent, parent, octree, clan, 0);
}

CLevelNode* CLevel::CreateLevelNodeFromXml(const TiXmlElement& element, const NodeTransform& transform,
                                           CLevelNodeGroup* root, CLevelNode* parent, int32_t octree,
                                           int32_t clan)
{
    return CreateNode(element, transform, root, parent, octree, clan, 0);
}

// Makes one node and then, by recursion, its children. Every node goes into the root's list,
// however deep it is nested, while its direct parent is only recorded in it. A point under a tile
// is thus a child of the root whose GetParent gives the tile.
CLevelNode* CLevel::CreateNode(const TiXmlElement& element, const NodeTransform& transform,
                               CLevelNodeGroup* root, CLevelNode* parent, int32_t octree, int32_t clan,
                               int depth)
{
    // Depth counts from 0 for the top node and bounds the recursion on deeply nested files. A
    // refused node takes its children with it.
    if (depth >= kMaxDepth)
    {
        LogMessage(LOG_POS, "Level nodes nested deeper than %d are refused", kMaxDepth);
        return nullptr;
    }
    const char* typeText = element.Attribute("Type");
    // A missing type, or one that is not a number, counts as 0.
    const int32_t type = typeText ? int32_t(std::atoi(typeText)) : 0;
    // Returning here leaves out the whole subtree, as the children are only reached further down.
    if (IsSkipped(element, type, parent, clan))
        return nullptr;
    const bool loading = CSaveManager::IsLoadingNow();
    // Rooms do not use the factory's maker: CreateRoom may copy a loaded prefab instead of reading
    // the file again.
    const CLevelNodeFactory::SEntry* entry = type == kTypeRoom ? nullptr : CLevelNodeFactory::Find(type);
    CLevelNode* node = entry && entry->m_create ? entry->m_create(element, type) : nullptr;
    if (type == kTypeRoom)
        node = CreateRoom(element, transform, octree);
    else if (node && type == kTypeElement)
    {
        auto* group = dynamic_cast<CLevelNodeGroup*>(node);
        // The world placement is worked out from the position in the file first. The content is
        // then loaded with a default transform, and only after that does the element move to its
        // place.
        const NodeTransform world = transform.Place({node->GetRotation(), node->GetPosition()});
        if (group)
            group->LoadContent(NodeTransform{}, octree);
        node->SetRotation(world.m_rotation);
        node->SetPosition(world.m_position);
    }
    else if (node)
        node->Place(transform, octree);
    if (node)
    {
        node->SetParent(parent);
        // Prefabs are loaded with octree -1: their nodes are made but neither instantiated nor
        // activated.
        if (octree >= 0)
        {
            node->Instantiate(octree);
            // During a load nodes are left inactive; CloneLevelNode keeps to the same rule.
            if (!loading)
                node->Activate();
        }
        if (root)
            root->AddChild(node);
        else
            PlaceUnder(*node, transform);
    }
    // The children get the same transform as this node, so their positions in the file are
    // relative to the load and not to their parent. When the factory makes nothing for a type, its
    // children are still created under the same root, with a null parent.
    const TiXmlElement* children = element.FirstChildElement("Children");
    for (const TiXmlElement* child = children ? children->FirstChildElement("LevelNode") : nullptr; child;
         child = child->NextSiblingElement("LevelNode"))
        CreateNode(*child, transform, root, node, octree, clan, depth + 1);
    return node;
}

CLevelNode* CLevel::CreateRoom(const TiXmlElement& element, const NodeTransform& transform, int32_t octree)
{
    // Read only for its file name, zone and placement; the room that is returned is a separate
    // object.
    const CLevelNodeRoom read(element, kTypeRoom);
    const NodeTransform world = transform.Place({read.GetRotation(), read.GetPosition()});
    CLevel* level = GetCurrent();
    if (level)
        level->m_bPlacingRoom = true;
    CLevelNodeRoom* room = nullptr;
    // A prefab registered for the same file is copied, which saves loading that file again.
    // Otherwise, or without a current level, the content comes from the file.
    if (const CLevelNodeRoom* prefab = level ? level->FindRoomPrefabByFile(read.GetFileName()) : nullptr)
        room = new CLevelNodeRoom(*prefab, octree, kTypeRoom);
    else
    {
        room = new CLevelNodeRoom(element, kTypeRoom);
        room->LoadContent(NodeTransform{}, octree);
    }
    // The zone belongs to this one placement, while a prefab may serve many rooms, so it is taken
    // from the element that was read.
    room->SetZoneId(read.GetZoneId());
    room->SetRotation(world.m_rotation);
    room->SetPosition(world.m_position);
    if (level)
        level->m_bPlacingRoom = false;
    return room;
}

void CLevel::RegisterAll()
{
    RegisterRooms();
    RegisterElements();
}

// Gives the index of the first prefab with that registration name, or -1. Empty slots are skipped,
// and a null name is compared as an empty one.
template <typename T> int32_t CLevel::FindPrefab(const Common::TSlotList<T*>& prefabs, const char* name)
{
    for (int i = 0; i < prefabs.Count(); ++i)
    {
        const T* prefab = prefabs.GetAt(i);
        if (prefab && std::strcmp(prefab->GetRegistrationName(), name ? name : "") == 0)
            return i;
    }
    return -1;
}

int32_t CLevel::FindRoomIndex(const char* name) const
{
    return FindPrefab(m_roomPrefabs, name);
}

CLevelNodeElement* CLevel::FindElementPrefab(const char* name) const
{
    const int32_t index = FindPrefab(m_elementPrefabs, name);
    return index < 0 ? nullptr : m_elementPrefabs.GetAt(index);
}

// The prefab keeps two names: the file's, by which FindRoomPrefabByFile finds it, and the sheet's,
// by which FindPrefab does. With octree -1 its content stays out of the world. The caller owns the
// result until a list takes it.
template <typename T> T* CLevel::LoadPrefab(const char* fileName, const char* sheetName)
{
    auto* prefab = new T(fileName, T::kType);
    prefab->LoadContent(NodeTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, -1);
    prefab->SetRegistrationName(sheetName);
    return prefab;
}

void CLevel::RegisterRoomOfSheet(const CDataSheet_Room& sheet)
{
    // RegisterRoom comes here without testing the prefab file, so a null one is turned into an
    // empty name.
    CLevelNodeRoom* room =
        LoadPrefab<CLevelNodeRoom>(sheet.PrefabFile.IsNull() ? "" : sheet.PrefabFile.Get(), sheet.GetName());
    room->SetRoomType(sheet.RoomType);
    if (m_roomPrefabs.Append(room) < 0)
        delete room; // the list is full
}

void CLevel::RegisterRooms()
{
    // The list owns what it holds: prefabs of an earlier registration are not left behind.
    DeletePrefabs(m_roomPrefabs);
    // The old prefabs are already gone at this point, so without active data sheets the list stays
    // empty.
    DataSheetManager* sheets = DataSheetManager::GetActive();
    if (!sheets)
        return;
    Common::TArray<CDataSheet_Room*> rooms;
    sheets->CollectRoomSheets(rooms);
    for (const CDataSheet_Room* sheet : rooms)
        if (sheet && !sheet->PrefabFile.IsNull() && *sheet->PrefabFile.Get())
            RegisterRoomOfSheet(*sheet);
}

void CLevel::RegisterElements()
{
    // As with the rooms, registering again replaces the earlier prefabs instead of adding to them.
    DeletePrefabs(m_elementPrefabs);
    DataSheetManager* sheets = DataSheetManager::GetActive();
    if (!sheets)
        return;
    Common::TArray<CDataSheet_Trap*> traps;
    sheets->CollectTrapSheets(traps);
    for (const CDataSheet_Trap* sheet : traps)
    {
        // Traps without a model file get no prefab, so FindElementPrefab returns null for their
        // sheet names.
        if (!sheet || sheet->ModelFile.IsNull() || !*sheet->ModelFile.Get())
            continue;
        CLevelNodeElement* element = LoadPrefab<CLevelNodeElement>(sheet->ModelFile.Get(), sheet->GetName());
        if (m_elementPrefabs.Append(element) < 0)
            delete element; // the list is full
    }
}

void CLevel::RegisterRoom(const char* name)
{
    // Prefabs keep 31 characters of their name: a longer name is found by those.
    char registration[CLevelNodeGroup::kRegistrationNameSize];
    std::snprintf(registration, sizeof(registration), "%s", name ? name : "");
    // Already registered, so nothing is loaded. The shortened name is compared because that is
    // what a prefab holds: a name of 40 characters is searched by its first 31.
    if (FindRoomIndex(registration) >= 0)
        return;
    DataSheetManager* sheets = DataSheetManager::GetActive();
    // The sheet is looked up by the full name; only the prefab's registration name is shortened.
    const CDataSheet_Room* sheet = sheets && name ? GetSheet<CDataSheet_Room>(sheets, name) : nullptr;
    if (!sheet)
    {
        Common::ShowAssert("Room not referenced in DataSheet");
        return;
    }
    RegisterRoomOfSheet(*sheet);
    // A name of 31 characters still fits with its closing zero, one of 32 brings the message. The
    // room is registered either way.
    if (std::strlen(name) >= sizeof(registration))
        Common::ShowAssert("RegisterRoom name too long to be added to LevelNoveRoom");
}

// When several room sheets share a file, the first prefab in the list is taken. The name has to
// match exactly, and null is compared as an empty name.
CLevelNodeRoom* CLevel::FindRoomPrefabByFile(const char* fileName) const
{
    for (int i = 0; i < m_roomPrefabs.Count(); ++i)
    {
        CLevelNodeRoom* prefab = m_roomPrefabs.GetAt(i);
        if (prefab && std::strcmp(prefab->GetFileName(), fileName ? fileName : "") == 0)
            return prefab;
    }
    return nullptr;
}

CLevelNode* CLevel::CloneLevelNode(const CLevelNode& node, int32_t octree)
{
    const CLevelNodeFactory::SEntry* entry = CLevelNodeFactory::Find(node.GetType());
    // A type that is not registered, or has no copy function, cannot be cloned and gives null.
    if (!entry || !entry->m_copy)
        return nullptr;
    CLevelNode* copy = entry->m_copy(node, octree);
    // Activated by the same rule as in CreateNode: not while a save is loading. No parent is set
    // here; that is left to the caller.
    if (copy && !CSaveManager::IsLoadingNow())
        copy->Activate();
    return copy;
}

TilesetEntry* CLevel::FindTilesetEntry(uint32_t key) const
{
    TilesetEntry* const* entry = m_tileset.Find(key);
    return entry ? *entry : nullptr;
}

// Never gives null: an unknown path gets a new entry with default values. The map owns it, and the
// pointer holds until Clear.
TilesetEntry* CLevel::GetTilesetEntry(const char* path)
{
    if (TilesetEntry* entry = FindTilesetEntry(TilesetKey(path)))
        return entry;
    auto* entry = new TilesetEntry(path);
    // Stored under the entry's own key, which must equal TilesetKey of the path; otherwise the
    // search above would miss it and the next call would make another.
    m_tileset.Set(entry->m_uKey, entry);
    return entry;
}

void CLevel::ReadTileset(const TiXmlElement& root)
{
    const TiXmlElement* props = root.FirstChildElement("Props");
    const TiXmlElement* tileset = props ? props->FirstChildElement("Tileset") : nullptr;
    if (!tileset)
        return;
    for (const TiXmlElement* tile = tileset->FirstChildElement("Tile"); tile;
         tile = tile->NextSiblingElement("Tile"))
    {
        const char* guid = LevelChildText(*tile, "Guid");
        const char* path = LevelChildText(*tile, "Path");
        // The guid only has to be present; it is not kept. Entries are told apart by their path.
        if (!guid || !*guid || !path || !*path)
            continue;
        TilesetEntry& entry = *GetTilesetEntry(path);
        // Several files may list the same path and then share one entry. Once it is animated or
        // attachable this part is skipped, so its animations are not added again by the next file.
        if (!entry.m_bAnimated && !entry.m_bAttachable)
        {
            // Only "1" means true, so a text such as "true" gives false. A missing or empty text
            // leaves the value alone.
            if (const char* attachable = LevelChildText(*tile, "Attachable"); attachable && *attachable)
                entry.m_bAttachable = std::strcmp(attachable, "1") == 0;
            const TiXmlElement* anims = tile->FirstChildElement("Anims");
            const TiXmlElement* anim = anims ? anims->FirstChildElement("Anim") : nullptr;
            if (anim)
            {
                for (; anim; anim = anim->NextSiblingElement("Anim"))
                    entry.AddAnim(LevelChildText(*anim, "Path"), LevelChildText(*anim, "Name"));
                // Judged by what the entry holds, not by what the file lists.
                entry.m_bAnimated = entry.m_iAnimCount > 0;
            }
        }
        // Unlike the part above, these settings are read each time, so the last file that gives a
        // value wins.
        if (const char* text = LevelChildText(*tile, "Activable"); text && *text)
            entry.m_bActivable = std::strcmp(text, "1") == 0;
        if (const char* text = LevelChildText(*tile, "UseTeamColor"); text && *text)
            entry.m_bTeamColour = std::strcmp(text, "1") == 0;
        // A text that is not a number gives a multiplier of 0, while a missing one keeps the
        // earlier value.
        if (const char* text = LevelChildText(*tile, "RadiusMultiplier"); text && *text)
            entry.m_fRadiusMultiplier = float(std::atof(text));
    }
}
} // namespace Gnar
