// NoticeListener: what the notice board calls; NoticeTemplate binds it to an owner's member.
#pragma once

#include <cstdint>

#include "Common/Serialization/BaseObject.h"
#include "Src/Game/GameNotice.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class NoticeListener : public ZorRenderer::BaseObject
{
public:
    NoticeListener() = default;
    ~NoticeListener() override;
    NoticeListener(const NoticeListener&) = delete;
    NoticeListener& operator=(const NoticeListener&) = delete;

    // The CRC-32 of "NoticeTemplate", computed once.
    uint32_t GetClassId() const override;
    // Hears one notice; true asks the board to remove and delete this listener.
    virtual bool Notify(const NoticeParams* pParams) = 0;
    // Listeners are never saved: shows the assertion "pure virtual" and transfers nothing.
    virtual void Serialize(ZorRenderer::Serializer s);
};
} // namespace Gnar
