// CChatBox: the lobby chat panel as the online glue sees it: it takes a sender and a text.
#pragma once

#include <cstdint>

namespace Gnar
{
class CChatBox
{
public:
    virtual ~CChatBox() = default;
    virtual void AddChatMessage(uint64_t sender, const char* text) = 0;
};
} // namespace Gnar
