// ICoroutineSleeper: the holder of script records it leaves asleep while they only wait out their
// timers. A sleeping record calls it before anything reads its timer or changes the record, and
// the holder counts the record's timer down by the updates it left out.
#pragma once

namespace Gnar
{
class CLuaCoroutine;

class ICoroutineSleeper
{
public:
    // The record is awake from now on: count its timer down and update it again.
    virtual void WakeCoroutine(CLuaCoroutine& record) = 0;

protected:
    ~ICoroutineSleeper() = default;
};
} // namespace Gnar
