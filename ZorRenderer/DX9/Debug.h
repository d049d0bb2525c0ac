// IDebug: the renderer's debug interface. The renderer makes one when it starts its device
// and deletes it when it releases it; it has no operation but its destructor.
#pragma once

namespace ZorRenderer
{
class IDebug
{
public:
    IDebug() = default;
    virtual ~IDebug() = default;
    IDebug(const IDebug&) = delete;
    IDebug& operator=(const IDebug&) = delete;
};
} // namespace ZorRenderer
