// IOSTreamBase: the all-or-nothing reads and writes of streams that count bytes.
#include "Common/Stream/IOSTreamBase.h"

namespace ZorRenderer
{
bool IOSTreamBase::ReadExact(void* buffer, uint32_t length)
{
    if (length == 0)
        return true;
    return Read(buffer, length) == static_cast<int>(length);
}

bool IOSTreamBase::WriteExact(const void* buffer, uint32_t length)
{
    if (length == 0)
        return true;
    return Write(buffer, length) == static_cast<int>(length);
}
} // namespace ZorRenderer
