// NoticeTemplate: a notice listener that forwards the notice to a member function of its owner.
#pragma once

#include "Src/Game/NoticeListener.h"

namespace Gnar
{
template <typename TOwner> class NoticeTemplate final : public NoticeListener
{
public:
    using MemberFunction = bool (TOwner::*)(const NoticeParams*);
    using PlainFunction = bool (*)(TOwner*, const NoticeParams*);

    NoticeTemplate(TOwner* pOwner, MemberFunction pMember) : m_pOwner(pOwner), m_pMember(pMember) {}
    NoticeTemplate(TOwner* pOwner, PlainFunction pPlain) : m_pOwner(pOwner), m_pPlain(pPlain) {}

    // The bound function's answer; false (stay registered) when nothing is bound.
    bool Notify(const NoticeParams* pParams) override
    {
        if (m_pMember && m_pOwner)
            return (m_pOwner->*m_pMember)(pParams);
        if (m_pPlain)
            return m_pPlain(m_pOwner, pParams);
        return false;
    }

    TOwner* GetOwner() const { return m_pOwner; }

private:
    TOwner* m_pOwner = nullptr;
    MemberFunction m_pMember = nullptr;
    PlainFunction m_pPlain = nullptr;
};
} // namespace Gnar
