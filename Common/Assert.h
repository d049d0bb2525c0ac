// The one assertion sink of the program. A failed check never stops the game: it is logged
// (and so shown on standard error) and the caller goes on with its fallback value.
#pragma once

#include <string>
#include <vector>

#include "Common/Logger.h"

namespace Common
{
// Game-code check, the stand-in for the "Assert" message box: logs "Assert: <text>".
void ShowAssert(const char* text);
// Engine-code check: logs "Assert: <text>" after the source-position prefix.
void EngineAssert(const char* prefix, const char* text);

// Collects the texts of every failed check while it lives. Tests read what was asserted.
class CAssertCapture
{
public:
    CAssertCapture();
    ~CAssertCapture();
    CAssertCapture(const CAssertCapture&) = delete;
    CAssertCapture& operator=(const CAssertCapture&) = delete;

    std::vector<std::string> Messages() const;
    size_t Count() const;
    bool Contains(const std::string& text) const;
    void Clear();

    void Record(const char* text);

private:
    std::vector<std::string> m_messages;
};
} // namespace Common

// Engine-style check that stays active in the released program.
#define ENGINE_ASSERT(condition, text)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            ::Common::EngineAssert(LOG_POS, text);                                                           \
    } while (0)
