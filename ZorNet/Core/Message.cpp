// The message base's dump.
#include "ZorNet/Core/Message.h"

namespace ZorNet
{
std::string Message::ToString() const
{
    return "Message Type : " + GetTypeName();
}
} // namespace ZorNet
