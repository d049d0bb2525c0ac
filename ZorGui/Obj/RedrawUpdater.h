// RedrawUpdater: Has every sub-object of its object rebuild its drawing.
#pragma once

#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class RedrawUpdater : public ObjUpdater
{
public:
    using ObjUpdater::ObjUpdater;

    void Update() override;
};
} // namespace ZorGui
