// Saved classes shared by the serializer tests and the serializer's fuzz target: a plain
// leaf, a polymorphic shape family saved by class id, and a node that points anywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "Common/Serialization/BaseObject.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/Array.h"
#include "Common/Utils/Pair.h"

namespace SerialTest
{
using ZorRenderer::BaseObject;
using ZorRenderer::Serializer;

struct CLeaf
{
    int16_t m_x = 0;
    void Serialize(Serializer s) { s.SerializeInt16(&m_x); }
};

class CShape : public BaseObject
{
public:
    int32_t m_iId = 0;
    virtual void Serialize(Serializer s) { s.SerializeInteger(&m_iId); }
};

class CCircle : public CShape
{
public:
    VORLUND_OBJECT_CLASS_ID("CCircle")
    float m_fRadius = 0.0f;
    void Serialize(Serializer s) override
    {
        CShape::Serialize(s);
        s.SerializeFloat(&m_fRadius);
    }
};

class CSquare : public CShape
{
public:
    VORLUND_OBJECT_CLASS_ID("CSquare")
    int16_t m_side = 0;
    void Serialize(Serializer s) override
    {
        CShape::Serialize(s);
        s.SerializeInt16(&m_side);
    }
};

struct CNode
{
    int32_t m_iValue = 0;
    CNode* m_pNext = nullptr;
    CNode* m_pOther = nullptr;
    CShape* m_pShape = nullptr;
    Common::TArray<Common::CPair<int, bool>> m_flags;
    char m_name[48] = {};

    void Serialize(Serializer s)
    {
        s.SerializeInteger(&m_iValue);
        s.SerializePointer(&m_pNext);
        s.SerializePointer(&m_pOther);
        s.SerializePointer(&m_pShape);
        s.SerializeArray(m_flags);
        s.SerializeCharArray48(m_name);
    }
};
// A heap copy of text, as the serializer's string fields own them (freed with delete[]).
inline char* CopyText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}
} // namespace SerialTest
