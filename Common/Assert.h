// The one assertion sink of the program. A failed check never stops the game: it is logged
// (and so shown on standard error) and the caller goes on with its fallback value.
#pragma once

#include "Common/Logger.h"

namespace Common
{
// Game-code check, the stand-in for the "Assert" message box: logs "Assert: <text>".
void ShowAssert(const char* text);
// Engine-code check: logs "Assert: <text>" after the source-position prefix.
void EngineAssert(const char* prefix, const char* text);

// Hears the text of every failed check (tests collect them through one of these).
class CAssertListener
{
public:
    virtual ~CAssertListener() = default;
    virtual void OnAssert(const char* text) = 0;
};

// Listeners are called under one lock, in the order they were added.
void AddAssertListener(CAssertListener* listener);
void RemoveAssertListener(CAssertListener* listener);
} // namespace Common

// Engine-style check that stays active in the released program.
#define ENGINE_ASSERT(condition, text)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            ::Common::EngineAssert(LOG_POS, text);                                                           \
    } while (0)
