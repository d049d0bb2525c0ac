// Node: a plain object of the tree. Layouts, looks and the three roots are nodes.
#pragma once

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
class Node : public BaseObj
{
public:
    using BaseObj::BaseObj;

    const char* TypeName() const override { return "Node"; }
};
} // namespace ZorGui
