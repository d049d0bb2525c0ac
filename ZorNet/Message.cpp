// The message base's dump.
#include "ZorNet/Message.h"

namespace ZorNet
{
std::string Message::ToString() const
{
    return "Message Type : " + GetTypeName();
}
} // namespace ZorNet
