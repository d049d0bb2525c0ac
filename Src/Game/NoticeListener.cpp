// The class id shared by every notice listener.
#include "Src/Game/NoticeListener.h"

#include "Common/Crc32.h"

namespace Gnar
{
NoticeListener::~NoticeListener() = default;

uint32_t NoticeListener::GetClassId() const
{
    static const uint32_t s_classId = Common::MakeClassId("NoticeTemplate");
    return s_classId;
}
} // namespace Gnar
