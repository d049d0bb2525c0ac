// CAnimManager: what the renderer asks of the animation manager that owns the links' motion
// actors: update a link's pose before it is drawn and remove an actor when its link goes.
#pragma once

#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class CAnimManager
{
public:
    virtual ~CAnimManager() = default;
    // Removes the motion actor of the handle; an unknown handle is ignored.
    virtual void RemoveMotionActor(const InstanceHandle& handle) = 0;
    // Poses the link's nodes from its motion actor.
    virtual void UpdateLinkPose(Link& link, const InstanceHandle& handle) = 0;
};
} // namespace ZorRenderer
