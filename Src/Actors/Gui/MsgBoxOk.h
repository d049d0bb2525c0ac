// CMsgBoxOk: the GUI actor's message box with one button. No box ever blocks: the text goes to
// the log. A box a script opened keeps the coroutine that waits for its OK (or -1) and hands it
// to its release function when the player presses OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Gnar
{
class CMsgBoxOk
{
public:
    using ReleaseFunction = std::function<void(int32_t coroutineId)>;

    // Shows the text with no waiting script coroutine and the second button hidden.
    static void Show(const char* text);
    // Shows the text and records the waiting coroutine id (-1 for none).
    void Show(const char* text, int32_t coroutineId, bool secondButton);
    // OK: hides the box and hands a recorded coroutine to the release function, then forgets it.
    void PressOk();
    void SetReleaseFunction(ReleaseFunction release) { m_fnRelease = std::move(release); }

    bool IsShown() const { return m_bShown; }
    const std::string& GetText() const { return m_kText; }
    int32_t GetCoroutineId() const { return m_iCoroutineId; }
    bool HasSecondButton() const { return m_bSecondButton; }

private:
    bool m_bShown = false;
    bool m_bSecondButton = false;
    int32_t m_iCoroutineId = -1;
    std::string m_kText;
    ReleaseFunction m_fnRelease;
};
} // namespace Gnar
