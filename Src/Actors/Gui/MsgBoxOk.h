// CMsgBoxOk: the GUI actor's message box with one button. No box ever blocks: the text goes to
// the log.
#pragma once

namespace Gnar
{
class CMsgBoxOk
{
public:
    // Shows the text with no waiting script coroutine and the second button hidden.
    static void Show(const char* text);
};
} // namespace Gnar
