// CLevel: the level loader of a running game. It reads level XML files into trees of level
// nodes under a parent group, keeps the tileset of every file it loaded and the prefab lists
// of rooms and elements, and hands its nodes the services of the game that loads it. Level
// files are outside input: values are read with bounds, a file that does not parse loads
// nothing, and nesting deeper than kMaxDepth is refused.
#pragma once

#include <cstdint>

#include "Common/Utils/Map.h"
#include "Common/Utils/SlotList.h"
#include "Src/Level/NodeTransform.h"

class TiXmlElement;

namespace Gnar
{
class CDataSheet_Room;
class CLevelNode;
class CLevelNodeElement;
class CLevelNodeGroup;
class CLevelNodeRoom;
class CLevelServices;
struct TilesetEntry;

class CLevel
{
public:
    static constexpr int kMaxPrefabs = 128;
    // Deepest nesting of Children a file may have.
    static constexpr int kMaxDepth = 64;
    static constexpr int32_t kNoClan = -1;

    CLevel();
    virtual ~CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // The level of the running game, which node code reaches (set by the game actor).
    static CLevel* GetCurrent();
    static void SetCurrent(CLevel* level);

    // The services of the game that loads the level, which its nodes take when they are made
    // (not owned; they outlive every node; null in tools and fuzz targets).
    void SetServices(const CLevelServices* services) { m_pServices = services; }
    const CLevelServices* GetServices() const { return m_pServices; }

    // RegisterRooms, then RegisterElements.
    virtual void RegisterAll();
    // Deletes the prefabs (the last first) and every tileset entry.
    virtual void Clear();
    // Loads one file: the parent (when given) takes the transform and reads the root, the
    // tileset is read when asked, then every top-level node is made. A missing file logs
    // "Missing xml file <name>" and loads nothing.
    virtual void Load(const char* fileName, bool withTileset, const NodeTransform& transform,
                      CLevelNodeGroup* parent, int32_t octree, int32_t clan);

    // Registers one room prefab for every room sheet with a prefab file, in the order of the
    // sheets' names; prefabs registered before are deleted first.
    virtual void RegisterRooms();
    // The same for element prefabs and the trap sheets' model files.
    virtual void RegisterElements();
    // Registers the room prefab of one room sheet unless one of that name exists; "Room not
    // referenced in DataSheet" for a name of no room sheet, and "RegisterRoom name too long to
    // be added to LevelNoveRoom" for one of 32 characters or more (kept to 31).
    virtual void RegisterRoom(const char* name);

    // Makes the top-level nodes of a file's root under parent.
    static void LoadLevelNodes(CLevelNodeGroup* parent, const TiXmlElement& root,
                               const NodeTransform& transform, int32_t octree, int32_t clan);
    // Makes the node of one LevelNode element and of its Children, or null when the element
    // is skipped or of a type no class makes.
    static CLevelNode* CreateLevelNodeFromXml(const TiXmlElement& element, const NodeTransform& transform,
                                              CLevelNodeGroup* root, CLevelNode* parent, int32_t octree,
                                              int32_t clan);
    // A copy of the node's class with its content, a new id, instantiated into the octree
    // (0 or more) and activated unless a save loads; null for types no class copies.
    static CLevelNode* CloneLevelNode(const CLevelNode& node, int32_t octree);

    // Reads Props/Tileset/Tile into the tileset.
    void ReadTileset(const TiXmlElement& root);
    // The entry of a path, created when absent; never null.
    TilesetEntry* GetTilesetEntry(const char* path);
    // The entry of a key, or null.
    TilesetEntry* FindTilesetEntry(uint32_t key) const;
    int32_t GetTilesetCount() const { return m_tileset.Count(); }

    // True only while a room node is being built.
    bool IsPlacingRoom() const { return m_bPlacingRoom; }
    void SetPlacingRoom(bool placing) { m_bPlacingRoom = placing; }

    Common::TSlotList<CLevelNodeRoom*>& GetRoomPrefabs() { return m_roomPrefabs; }
    Common::TSlotList<CLevelNodeElement*>& GetElementPrefabs() { return m_elementPrefabs; }
    // The first room prefab whose file name is fileName, or null.
    CLevelNodeRoom* FindRoomPrefabByFile(const char* fileName) const;
    // The position of the first room prefab registered under name, or -1.
    int32_t FindRoomIndex(const char* name) const;
    // The first element prefab registered under name, or null.
    CLevelNodeElement* FindElementPrefab(const char* name) const;

private:
    static CLevelNode* CreateNode(const TiXmlElement& element, const NodeTransform& transform,
                                  CLevelNodeGroup* root, CLevelNode* parent, int32_t octree, int32_t clan,
                                  int depth);
    static CLevelNode* CreateRoom(const TiXmlElement& element, const NodeTransform& transform,
                                  int32_t octree);
    template <typename T> static void DeletePrefabs(Common::TSlotList<T*>& prefabs);
    template <typename T> static int32_t FindPrefab(const Common::TSlotList<T*>& prefabs, const char* name);
    // Makes a prefab of a file loaded into no octree, registered under the sheet's name.
    template <typename T> static T* LoadPrefab(const char* fileName, const char* sheetName);
    void RegisterRoomOfSheet(const CDataSheet_Room& sheet);

    Common::TMap<uint32_t, TilesetEntry*> m_tileset; // owned
    const CLevelServices* m_pServices = nullptr;
    bool m_bPlacingRoom = false;
    Common::TSlotList<CLevelNodeRoom*> m_roomPrefabs{kMaxPrefabs};       // owned
    Common::TSlotList<CLevelNodeElement*> m_elementPrefabs{kMaxPrefabs}; // owned
};
} // namespace Gnar
