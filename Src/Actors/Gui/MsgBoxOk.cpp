// The message box as a log line, and the OK that releases a waiting script.
#include "Src/Actors/Gui/MsgBoxOk.h"

#include "Common/Logger.h"

namespace Gnar
{
void CMsgBoxOk::Show(const char* text)
{
    LogMessage(LOG_POS, "Message box: %s", text ? text : "");
}

void CMsgBoxOk::Show(const char* text, int32_t coroutineId, bool secondButton)
{
    Show(text);
    m_kText = text ? text : "";
    m_iCoroutineId = coroutineId;
    m_bSecondButton = secondButton;
    m_bShown = true;
}

void CMsgBoxOk::PressOk()
{
    if (!m_bShown)
        return;
    m_bShown = false;
    const int32_t coroutine = m_iCoroutineId;
    m_iCoroutineId = -1;
    if (coroutine >= 0 && m_fnRelease)
        m_fnRelease(coroutine);
}
} // namespace Gnar
