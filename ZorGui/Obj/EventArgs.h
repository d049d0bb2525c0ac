// The argument records of the named events of interface objects, passed by pointer to every
// callback of the fired name.
#pragma once

#include <cstdint>

namespace ZorGui
{
class BaseObj;
class Pointer;
class SubObj;

class EventArgs
{
public:
    virtual ~EventArgs() = default;
};

// The object the event is about (a child attached or detached, a deleted object, an ease's end).
class ObjEventArgs : public EventArgs
{
public:
    explicit ObjEventArgs(BaseObj* object) : m_pObject(object) {}

    BaseObj* m_pObject;
};

// A sub-object added or removed.
class SubObjEventArgs : public EventArgs
{
public:
    explicit SubObjEventArgs(SubObj* subObj) : m_pSubObj(subObj) {}

    SubObj* m_pSubObj;
};

// A pointer's move, hover, press, release, scroll or focus change over its target object.
class PointerEventArgs : public ObjEventArgs
{
public:
    PointerEventArgs(Pointer* pointer, BaseObj* target) : ObjEventArgs(target), m_pPointer(pointer) {}

    Pointer* m_pPointer;
    int32_t m_iButtonId = -1;
    int32_t m_iCharacter = 0;
    int32_t m_iModifiers = 0;
    float m_afMovement[2] = {0.0f, 0.0f}; // pixels since the last move
    float m_fScroll = 0.0f;
};
} // namespace ZorGui
