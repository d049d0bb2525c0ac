// NoticeListener: what the notice board calls; NoticeTemplate binds it to an owner's member.
#pragma once

#include <cstdint>

#include "Src/Game/GameNotice.h"

namespace Gnar
{
class NoticeListener
{
public:
    NoticeListener() = default;
    virtual ~NoticeListener();
    NoticeListener(const NoticeListener&) = delete;
    NoticeListener& operator=(const NoticeListener&) = delete;

    // The CRC-32 of "NoticeTemplate", computed once.
    virtual uint32_t GetClassId() const;
    // Hears one notice; true asks the board to remove and delete this listener.
    virtual bool Notify(const NoticeParams* pParams) = 0;
};
} // namespace Gnar
