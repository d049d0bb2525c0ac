// StateUpdater: once the object's state changed, every sub-object shows the state it links to
// that state, or its default state when it links none.
#pragma once

#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class StateUpdater : public ObjUpdater
{
public:
    using ObjUpdater::ObjUpdater;

    void Update() override;
};
} // namespace ZorGui
