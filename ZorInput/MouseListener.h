// CMouseListener: who hears the mouse's events.
#pragma once

namespace ZorInput
{
class CMouseEvent;

class CMouseListener
{
public:
    virtual ~CMouseListener() = default;
    virtual bool OnMouseMove(const CMouseEvent& event) = 0;
    virtual bool OnMouseDown(const CMouseEvent& event) = 0;
    virtual bool OnMouseUp(const CMouseEvent& event) = 0;
};
} // namespace ZorInput
