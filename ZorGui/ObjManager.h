// ObjManager: the owner of the GUI object tree. So far it holds the three named roots, the paths
// of the looks the project lists, and the frame's update and redraw, which have no objects to
// walk until the object tree comes.
#pragma once

#include <string>
#include <vector>

namespace ZorGui
{
class ObjManager
{
public:
    // A root of the object tree, known by its name.
    struct Root
    {
        std::string name;
    };

    ObjManager();

    Root& GetDrawnObjRoot() { return m_kDrawnRoot; }
    Root& GetPointerObjRoot() { return m_kPointerRoot; }
    Root& GetLookRoot() { return m_kLookRoot; }

    // Keeps the look file's path; true when a path was given.
    bool LoadLook(const char* path);
    const std::vector<std::string>& GetLookPaths() const { return m_lookPaths; }

    // Over every object from the start object (null: the whole tree).
    void Update(Root* start);
    void RedrawAll(Root* start);

private:
    Root m_kDrawnRoot;
    Root m_kPointerRoot;
    Root m_kLookRoot;
    std::vector<std::string> m_lookPaths;
};
} // namespace ZorGui
