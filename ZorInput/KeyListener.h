// CKeyListener: who hears the keyboard's events.
#pragma once

namespace ZorInput
{
class CKeyEvent;

class CKeyListener
{
public:
    virtual ~CKeyListener() = default;
    virtual bool OnKeyDown(const CKeyEvent& event) = 0;
    virtual bool OnKeyUp(const CKeyEvent& event) = 0;
};
} // namespace ZorInput
