// PointerUpdater: in the frame's pointer pass, tests its visible object against every pointer
// that is to be tested in this frame; the first object hit takes that pointer's hover.
#pragma once

#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class PointerUpdater : public ObjUpdater
{
public:
    using ObjUpdater::ObjUpdater;

    void Update() override;
};
} // namespace ZorGui
