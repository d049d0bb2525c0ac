// CLevelNodeFactory: the one table from a level node type number to the functions that make
// a node of that type from its XML element and copy one into an octree. Each node class
// enters its types; CLevel makes and copies nodes only through this table.
#pragma once

#include <cstdint>

#include "Common/Utils/Map.h"
#include "Src/Level/LevelNode.h"

class TiXmlElement;

namespace Gnar
{

class CLevelNodeFactory
{
public:
    using Creator = CLevelNode* (*)(const TiXmlElement& element, int32_t type);
    using Copier = CLevelNode* (*)(const CLevelNode& source, int32_t octree);
    struct SEntry
    {
        Creator m_create = nullptr;
        Copier m_copy = nullptr;
    };

    // Enters (or replaces) the functions of a type.
    static void Register(int32_t type, Creator create, Copier copy);
    // The entry of a type, or null for a type no class makes.
    static const SEntry* Find(int32_t type);
    // The types of this level code (empty, tile, door, foundation, room, element, interest
    // points, targets, sounds, point and global lights, decals, particles, lakes, clouds).
    static void RegisterLevelTypes();

private:
    static Common::TMap<int32_t, SEntry>& Table();
};

// A creator and a copier for a class T made from (element, type) and copied with
// (source, octree, type).
template <typename T> CLevelNode* CreateLevelNodeOf(const TiXmlElement& element, int32_t type)
{
    return new T(element, type);
}
// A source not of class T (a type number given to another class) is not copied.
template <typename T> CLevelNode* CopyLevelNodeOf(const CLevelNode& source, int32_t octree)
{
    const T* typed = dynamic_cast<const T*>(&source);
    return typed ? new T(*typed, octree, source.GetType()) : nullptr;
}
} // namespace Gnar
