// The class id shared by every notice listener, and its refusal to be saved.
#include "Src/Game/NoticeListener.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Serialization/Serializer.h"

namespace Gnar
{
NoticeListener::~NoticeListener() = default;

uint32_t NoticeListener::GetClassId() const
{
    static const uint32_t s_classId = Common::MakeClassId("NoticeTemplate");
    return s_classId;
}

void NoticeListener::Serialize(ZorRenderer::Serializer /*s*/)
{
    Common::ShowAssert("pure virtual");
}
} // namespace Gnar
