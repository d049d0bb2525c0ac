// ObjFactory: the table of interface object classes by type name, in the order the object
// manager tests them. Each class registers its maker from its own file, so the manager and the
// tree make any class by name without knowing the widgets.
#pragma once

namespace ZorGui
{
class BaseObj;

class ObjFactory
{
public:
    // Makes an object of the class, not yet initialised (name, parent, look name, prototype name).
    using Maker = BaseObj* (*)(const char* name, BaseObj* parent, const char* lookName,
                               const char* protoName);

    static constexpr int kTypeCount = 16;

    // The type name at index (0 "BaseObj" .. 15 "GaugeObj"), or null.
    static const char* GetTypeName(int index);
    // The index of the type name, or -1.
    static int FindType(const char* typeName);
    // Gives the type its maker; false (logged) for a name outside the table.
    static bool Register(const char* typeName, Maker maker);
    // The maker of the type, or null when the name is unknown or no class registered it.
    static Maker FindMaker(const char* typeName);

    // A static one of these in a class's file registers the class under its type name.
    template <typename T> struct Registration
    {
        explicit Registration(const char* typeName) { Register(typeName, &Make); }
        static BaseObj* Make(const char* name, BaseObj* parent, const char* lookName, const char* protoName)
        {
            return new T(name, parent, lookName, protoName);
        }
    };
};
} // namespace ZorGui
