// The message box as a log line.
#include "Src/Actors/Gui/MsgBoxOk.h"

#include "Common/Logger.h"

namespace Gnar
{
void CMsgBoxOk::Show(const char* text)
{
    LogMessage(LOG_POS, "Message box: %s", text ? text : "");
}
} // namespace Gnar
